/*
 * Builds an immutable list of assets in a single allocation and gives C callers access to it.
 * `create` sizes the block, the constructor lays it out, and `append` fills records and dates in
 * step while a digest runs over the ids. Dates are kept for at most 100 stretches of the list,
 * which is why a lookup gives only an approximate one.
 */
#include "ix_client/asset_array.h"

#include <algorithm>
#include <new>

#include "base/digest.h"

using qf::ix::PackedDate;

static_assert(sizeof(QFIxAssetInfo) == 44);
static_assert(sizeof(QFIxAssetInfoArray) == 48);

namespace {

constexpr size_t kMostSamples = 100;

size_t sampleCountFor(size_t count) {
    return std::min(count, kMostSamples);
}

// A null array counts as empty, so this refuses every index for it.
bool holds(const QFIxAssetInfoArray* array, int index) {
    return index >= 0 && index < QFIxAssetInfoArray_count(array);
}

}  // namespace

size_t QFIxAssetInfoArray::blockBytesFor(size_t count) {
    // Three assets need 48 + 3 * 44 bytes and four dates. The extra date stays zero, since
    // `sampleOf` stays below the sample count.
    return sizeof(QFIxAssetInfoArray) + sizeof(QFIxAssetInfo) * count +
           sizeof(PackedDate) * (sampleCountFor(count) + 1);
}

qf::Ref<QFIxAssetInfoArray> QFIxAssetInfoArray::create(std::span<const Row> rows) {
    // The count is kept in 32 signed bits.
    if (rows.size() > INT32_MAX) throw std::bad_alloc();
    auto array = qf::adoptRef(::new (::operator new(blockBytesFor(rows.size()))) QFIxAssetInfoArray(rows.size()));
    qf::Digest digest(qf::DigestAlgorithm::md5);
    for (const Row& row : rows) {
        array->append(row);
        // Only the ids count, in their order: the same assets in another order give another hash,
        // while other dates do not.
        digest.update(row.asset.guid);
    }
    std::copy_n(digest.finish().storage.begin(), array->listHash_.size(), array->listHash_.begin());
    return array;
}

QFIxAssetInfoArray::QFIxAssetInfoArray(size_t count)
    : count_(static_cast<int32_t>(count)),
      sampleCount_(static_cast<int32_t>(sampleCountFor(count))),
      samples_(reinterpret_cast<PackedDate*>(records() + count)) {
    std::fill_n(samples_, sampleCount_ + 1, 0);
}

void QFIxAssetInfoArray::append(const Row& row) {
    // With 250 assets and 100 samples, indexes 5 to 7 all give sample 2, and the last dated one
    // wins. An undated asset leaves the sample alone.
    if (row.date) samples_[sampleOf(filled_)] = *row.date;
    records()[filled_++] = row.asset;
}

std::span<const QFIxAssetInfo> QFIxAssetInfoArray::assets() const {
    return {reinterpret_cast<const QFIxAssetInfo*>(this + 1), filled_};
}

QFIxAssetInfoArray* QFIxAssetInfoArray_retain(QFIxAssetInfoArray* array) {
    // The temporary reference adds one to the count, and `leak` keeps it from being taken back.
    return qf::Ref(array).leak();
}

void QFIxAssetInfoArray_release(QFIxAssetInfoArray* array) {
    if (array) array->release();
}

int32_t QFIxAssetInfoArray_count(const QFIxAssetInfoArray* array) {
    return array ? static_cast<int32_t>(array->assets().size()) : 0;
}

const uint8_t* QFIxAssetInfoArray_encodedHash(const QFIxAssetInfoArray* array) {
    return array ? array->listHash().data() : nullptr;
}

const QFIxAssetInfo* QFIxAssetInfoArray_objectAtIndex(const QFIxAssetInfoArray* array, int index) {
    return holds(array, index) ? &array->assets()[index] : nullptr;
}

int QFIxAssetInfoArray_approxDateForAssetAtIndex(const QFIxAssetInfoArray* array, int index, char out[20]) {
    // On failure `out` is left untouched; otherwise it needs room for 20 characters, the final
    // zero included.
    if (!holds(array, index) || !out) return 0;
    qf::ix::formatDate(array->approximateDate(index),
                       std::span<char, qf::ix::kDateTextBytes>(out, qf::ix::kDateTextBytes));
    return 1;
}
