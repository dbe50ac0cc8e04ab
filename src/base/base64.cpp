/*
 * Converts between bytes and Base64 text in groups of three bytes and four characters, each group
 * passing through a 24-bit number with its first byte on top.
 */
#include "base/base64.h"

#include <algorithm>
#include <array>

namespace qf {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kGroupBytes = 3;
constexpr size_t kGroupCharacters = 4;

// Inverse of the alphabet, built at compile time. Entries that no character claims stay 0, and
// that includes '='.
constexpr auto kValues = [] {
    std::array<uint8_t, 256> values{};
    for (size_t value = 0; value < kAlphabet.size(); ++value)
        values[static_cast<uint8_t>(kAlphabet[value])] = static_cast<uint8_t>(value);
    return values;
}();

}  // namespace

std::string toBase64(Bytes bytes) {
    std::string text((bytes.size() + kGroupBytes - 1) / kGroupBytes * kGroupCharacters, '=');
    for (auto out = text.begin(); !bytes.empty(); out += kGroupCharacters) {
        const size_t count = std::min(bytes.size(), kGroupBytes);
        uint32_t bits = 0;
        for (size_t i = 0; i < count; ++i) bits |= uint32_t{bytes[i]} << (16 - 8 * i);
        // A group of n bytes needs n + 1 characters; the rest keep the '=' that filled the text.
        // The single byte 0x4D gives the values 19 and 16, hence "TQ==".
        for (size_t i = 0; i <= count; ++i) out[i] = kAlphabet[bits >> (18 - 6 * i) & 0x3F];
        bytes = bytes.subspan(count);
    }
    return text;
}

std::optional<std::string> fromBase64(std::string_view text) {
    if (text.size() % kGroupCharacters != 0) return std::nullopt;
    const size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    std::string bytes(text.size() / kGroupCharacters * kGroupBytes, '\0');
    for (auto out = bytes.begin(); !text.empty(); text.remove_prefix(kGroupCharacters)) {
        uint32_t bits = 0;
        for (size_t i = 0; i < kGroupCharacters; ++i) bits = bits << 6 | kValues[static_cast<uint8_t>(text[i])];
        for (size_t i = 0; i < kGroupBytes; ++i) *out++ = static_cast<char>(bits >> (16 - 8 * i));
    }
    // Each '=' was decoded as six zero bits, so the last group has one surplus byte for each:
    // "TQ==" decodes to 4D 00 00 and is cut to 4D.
    bytes.resize(bytes.size() - padding);
    return bytes;
}

}  // namespace qf
