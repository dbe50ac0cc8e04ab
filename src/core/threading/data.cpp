/*
 * Creates and frees the reference-counted blobs that messages carry. CopiedData keeps object and
 * bytes in one malloc block, while BorrowedData points at the creator's bytes and calls a
 * deallocator at the end. The C functions wrap the same counting: a create function hands its
 * reference to the caller through leak, and QFMessaging_Data_release takes one back through
 * adoptRef. The base class counts objects and bytes as they come and go.
 */
#include "core/threading/data.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "core/threading/counters.h"
#include "core/threading/selector.h"

using namespace qf;

namespace {

/// A copy that lies right behind the record, aligned as malloc would align it.
class alignas(std::max_align_t) CopiedData final : public Data {
public:
    static CopiedData* create(Bytes bytes, Selector* format) {
        // Keeps the sum below from wrapping around, and the size within the signed range that the
        // byte counter works with.
        if (bytes.size() > std::numeric_limits<ptrdiff_t>::max() - sizeof(CopiedData)) return nullptr;
        auto* block = static_cast<uint8_t*>(std::malloc(sizeof(CopiedData) + bytes.size()));
        if (!block) return nullptr;
        uint8_t* copy = block + sizeof(CopiedData);
        std::copy(bytes.begin(), bytes.end(), copy);
        return new (block) CopiedData({copy, bytes.size()}, format);
    }

    // The block came from malloc, so it must go back to free. The virtual destructor makes a
    // delete through the base class end up here too.
    static void operator delete(void* block) { std::free(block); }

private:
    using Data::Data;
};

/// Bytes that go back to their creator's deallocator.
class BorrowedData final : public Data {
public:
    BorrowedData(Bytes bytes, Selector* format, QFMessaging_DataDeallocator deallocator, void* context)
        : Data(bytes, format), deallocator_(deallocator), context_(context) {}
    ~BorrowedData() override {
        // Runs on whichever thread drops the last reference. Without a deallocator the bytes are
        // left alone.
        if (deallocator_) deallocator_(const_cast<uint8_t*>(bytes().data()), bytes().size(), context_);
    }

    void* context() const override { return context_; }

private:
    const QFMessaging_DataDeallocator deallocator_;
    void* const context_;
};

// Has the shape of a deallocator, so that malloc'ed bytes can be held by a BorrowedData.
void freeDeallocator(void* bytes, uint64_t /*length*/, void* /*context*/) {
    std::free(bytes);
}

}  // namespace

QFMessaging_Data::QFMessaging_Data(Bytes bytes, Selector* format) : bytes_(bytes), format_(format) {
    adjustCounter(Counter::objects, 1);
    adjustCounter(Counter::dataBytes, std::ssize(bytes_));
}

QFMessaging_Data::~QFMessaging_Data() {
    adjustCounter(Counter::objects, -1);
    // The size is signed, so it can be negated. Only the size may be used here: a derived
    // destructor has run already and may have freed the bytes.
    adjustCounter(Counter::dataBytes, -std::ssize(bytes_));
}

Ref<Data> qf::copyData(Bytes bytes, Selector* format) {
    // Takes over the reference the object was born with, without counting up; a failed allocation
    // gives an empty Ref.
    return adoptRef(CopiedData::create(bytes, format));
}

Ref<Data> qf::adoptMallocedData(void* bytes, size_t length, Selector* format) {
    return adoptRef(QFMessaging_Data_createWithFormat(format, freeDeallocator, bytes, length, nullptr));
}

Data* QFMessaging_Data_createWithFormat(Selector* format, QFMessaging_DataDeallocator deallocator, const void* bytes,
                                        uint64_t length, void* context) {
    // A null pointer makes no data, and the deallocator is not called. A length of 0 with a real
    // pointer makes an empty data.
    return bytes ? new BorrowedData(asBytes(bytes, length), format, deallocator, context) : nullptr;
}

Data* QFMessaging_Data_create(QFMessaging_DataDeallocator deallocator, const void* bytes, uint64_t length,
                              void* context) {
    return QFMessaging_Data_createWithFormat(nullptr, deallocator, bytes, length, context);
}

Data* QFMessaging_Data_createByCopying(const void* bytes, uint64_t length) {
    return bytes ? copyData(asBytes(bytes, length)).leak() : nullptr;
}

Data* QFMessaging_Data_createByCopyingString(const char* text) {
    // The terminating zero is copied too: "abc" makes 4 bytes.
    return text ? QFMessaging_Data_createByCopying(text, std::strlen(text) + 1) : nullptr;
}

Data* QFMessaging_Data_createByTakingOwnership(void* bytes, uint64_t length) {
    return adoptMallocedData(bytes, length).leak();
}

const void* QFMessaging_Data_bytes(const Data* data) {
    return bytesOf(data).data();
}

uint64_t QFMessaging_Data_length(const Data* data) {
    return bytesOf(data).size();
}

void* QFMessaging_Data_context(const Data* data) {
    return data ? data->context() : nullptr;
}

Data* QFMessaging_Data_retain(Data* data) {
    // The temporary Ref counts one up, and leak keeps it from counting down again.
    return Ref(data).leak();
}

void QFMessaging_Data_release(Data* data) {
    adoptRef(data).reset();
}

void QFMessaging_Data_releaseAndClear(Data** slot) {
    // The slot is cleared first, so a deallocator that looks at it during the release finds null.
    if (slot) QFMessaging_Data_release(std::exchange(*slot, nullptr));
}

uint64_t QFMessaging_Data_totalSpace() {
    return counterValue(Counter::dataBytes);
}
