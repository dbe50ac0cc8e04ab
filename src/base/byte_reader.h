#pragma once

#include <concepts>
#include <optional>

#include "base/bytes.h"

namespace qf {

/// The one way to read bytes that come from outside. A read that would pass the end gives nothing and consumes
/// nothing. Copy the reader to look ahead.
class ByteReader {
public:
    explicit ByteReader(Bytes bytes) : rest_(bytes) {}

    bool atEnd() const { return rest_.empty(); }
    size_t remaining() const { return rest_.size(); }

    /// What has not been read yet. Consumes nothing.
    Bytes rest() const { return rest_; }

    std::optional<uint8_t> peek() const { return atEnd() ? std::nullopt : std::optional(rest_.front()); }
    std::optional<uint8_t> byte() { return bigEndian<uint8_t>(); }

    std::optional<Bytes> take(uint64_t count) {
        if (count > rest_.size()) return std::nullopt;
        const Bytes taken = rest_.first(count);
        rest_ = rest_.subspan(count);
        return taken;
    }

    [[nodiscard]] bool skip(uint64_t count) { return take(count).has_value(); }

    template <std::unsigned_integral T>
    std::optional<T> bigEndian() {
        const auto bytes = take(sizeof(T));
        if (!bytes) return std::nullopt;
        uint64_t value = 0;
        for (size_t i = 0; i < sizeof(T); ++i) value = value << 8 | (*bytes)[i];
        return static_cast<T>(value);
    }

    template <std::unsigned_integral T>
    std::optional<T> littleEndian() {
        const auto bytes = take(sizeof(T));
        if (!bytes) return std::nullopt;
        uint64_t value = 0;
#pragma GCC unroll 8
        for (size_t i = 0; i < sizeof(T); ++i) value |= uint64_t{(*bytes)[i]} << (8 * i);
        return static_cast<T>(value);
    }

private:
    Bytes rest_;
};

}  // namespace qf
