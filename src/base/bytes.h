#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

/// Bytes that somebody else owns.
using Bytes = std::span<const uint8_t>;
using ByteBuffer = std::vector<uint8_t>;

inline Bytes asBytes(const void* bytes, size_t length) {
    return {static_cast<const uint8_t*>(bytes), length};
}

inline Bytes asBytes(std::string_view text) {
    return asBytes(text.data(), text.size());
}

inline std::string_view asText(Bytes bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

/// The text as C would see it.
inline std::string_view upToZero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

enum class LetterCase { lower, upper };

/// Two digits for each byte, the high nibble first.
std::string toHex(Bytes bytes, LetterCase letters = LetterCase::lower);

}  // namespace qf
