#include "web/http/bodies.h"

#include <algorithm>
#include <utility>

namespace qf::http {

RequestBody::RequestBody(Ref<Data> blob) : blob_(std::move(blob)), size_(blob_->bytes().size()) {}

std::optional<RequestBody> RequestBody::ofFile(std::string_view path) {
    auto file = platform::FileReader::open(path);
    if (!file || file->keepWritersOut()) return std::nullopt;
    const auto size = file->size();
    if (!size) return std::nullopt;
    return RequestBody(std::move(*file), *size);
}

bool RequestBody::narrow(uint64_t offset, uint64_t length) {
    if (offset > size_) return false;
    start_ += offset;
    size_ = std::min(length, size_ - offset);
    return true;
}

bool RequestBody::read(uint64_t offset, std::span<uint8_t> out) const {
    if (file_) return !file_->readAt(start_ + offset, out);
    const Bytes bytes = blob_->bytes().subspan(start_ + offset, out.size());
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return true;
}

bool ResponseBody::append(Bytes bytes) {
    const size_t needed = size_ + bytes.size();
    if (needed > capacity_ && !resize(std::max(needed, 2 * capacity_)) && !resize(needed)) return false;
    std::copy(bytes.begin(), bytes.end(), bytes_.get() + size_);
    size_ = needed;
    return true;
}

Ref<Data> ResponseBody::take() {
    if (size_ == 0) return copyData({});
    if (size_ < capacity_) resize(size_);
    capacity_ = 0;
    return adoptMallocedData(bytes_.release(), std::exchange(size_, 0));
}

bool ResponseBody::resize(size_t capacity) {
    uint8_t* const before = bytes_.release();
    auto* const after = static_cast<uint8_t*>(std::realloc(before, capacity));
    bytes_.reset(after ? after : before);
    if (after) capacity_ = capacity;
    return after != nullptr;
}

}  // namespace qf::http
