#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/numbers.h"
#include "core/lua/blonde_format.h"

namespace qf::blonde {

struct Free {
    void operator()(void* block) const { std::free(block); }
};

/// Bytes from malloc, as streams are handed to callers.
using Stream = std::unique_ptr<uint8_t, Free>;

/// Writes a stream, header first, into a buffer that grows. It throws `std::bad_alloc`, and `std::length_error` for
/// more bytes in one value than the format can count.
class Writer {
public:
    Writer();

    void marker(Marker marker) { put(static_cast<uint8_t>(marker)); }
    void boolean(bool value) { marker(value ? Marker::trueValue : Marker::falseValue); }

    void integer(int32_t value) {
        if (value >= -kLargestSmallInteger && value <= kLargestSmallInteger) return put(static_cast<uint8_t>(value));
        if (value == static_cast<int16_t>(value)) return fixedLength(Marker::int16, static_cast<uint16_t>(value));
        fixedLength(Marker::int32, static_cast<uint32_t>(value));
    }

    void number(double value) {
        const auto bits = std::bit_cast<uint64_t>(value);
        const auto whole = exactly<int32_t>(value);
        if (whole && bits != std::bit_cast<uint64_t>(-0.0)) return integer(*whole);
        fixedLength(Marker::number, bits);
    }

    void string(Bytes bytes) {
        if (bytes.size() > kLongestShortString) return counted(Marker::longString, bytes);
        put(static_cast<uint8_t>(kShortStringBase + bytes.size()));
        append(bytes);
    }

    void custom(Bytes bytes) { counted(Marker::custom, bytes); }

    Bytes bytes() const { return {buffer_.get(), size_}; }

    /// Gives up the stream. Nothing may be written afterwards.
    Stream take() { return std::move(buffer_); }

private:
    /// Makes the stream `count` bytes longer, and gives the first of them.
    uint8_t* extend(size_t count) {
        if (count > capacity_ - size_) grow(count);
        size_ += count;
        return buffer_.get() + size_ - count;
    }

    void put(uint8_t byte) { *extend(1) = byte; }

    void append(Bytes bytes) {
        if (!bytes.empty()) std::memcpy(extend(bytes.size()), bytes.data(), bytes.size());
    }

    template <std::unsigned_integral Bits>
    void fixedLength(Marker first, Bits bits) {
        uint8_t* out = extend(1 + sizeof(Bits));
        *out++ = static_cast<uint8_t>(first);
#pragma GCC unroll 8
        for (size_t i = 0; i < sizeof(Bits); ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
    }

    void counted(Marker first, Bytes bytes);
    void grow(size_t count);

    Stream buffer_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace qf::blonde
