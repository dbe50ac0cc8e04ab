#include "core/lua/blonde_writer.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace qf::blonde {

Writer::Writer() {
    put(kSignature);
    integer(kVersion);
}

void Writer::counted(Marker first, Bytes bytes) {
    if (bytes.size() > INT32_MAX) throw std::length_error("blonde_encode: value is too long");
    marker(first);
    integer(static_cast<int32_t>(bytes.size()));
    append(bytes);
}

void Writer::grow(size_t count) {
    // Enough for most messages.
    constexpr size_t kSmallestCapacity = 120;
    const size_t capacity = std::max({size_ + count, 2 * capacity_, kSmallestCapacity});
    auto* grown = static_cast<uint8_t*>(std::realloc(buffer_.get(), capacity));
    if (!grown) throw std::bad_alloc();
    static_cast<void>(buffer_.release());
    buffer_.reset(grown);
    capacity_ = capacity;
}

}  // namespace qf::blonde
