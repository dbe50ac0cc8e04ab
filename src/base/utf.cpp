#include "base/utf.h"

#include <cstdint>

#include "quendal/text.h"

namespace qf {
namespace {

constexpr char32_t kHighSurrogates = 0xD800;
constexpr char32_t kLowSurrogates = 0xDC00;
constexpr char32_t kFirstSupplementary = 0x10000;

/// What a lead byte asks of the bytes after it. The range of the first of them rules out overlong forms, surrogates
/// and values beyond the last code point.
struct Sequence {
    int trailing;
    uint8_t lowest = 0x80;
    uint8_t highest = 0xBF;
};

constexpr std::optional<Sequence> sequenceOf(uint8_t lead) {
    if (lead < 0xC2 || lead > 0xF4) return std::nullopt;
    if (lead < 0xE0) return Sequence{1};
    if (lead == 0xE0) return Sequence{.trailing = 2, .lowest = 0xA0};
    if (lead == 0xED) return Sequence{.trailing = 2, .highest = 0x9F};
    if (lead < 0xF0) return Sequence{2};
    if (lead == 0xF0) return Sequence{.trailing = 3, .lowest = 0x90};
    if (lead == 0xF4) return Sequence{.trailing = 3, .highest = 0x8F};
    return Sequence{3};
}

}  // namespace

std::optional<char32_t> takeUtf8(std::string_view& text) {
    const auto lead = static_cast<uint8_t>(text.front());
    text.remove_prefix(1);
    if (lead < 0x80) return lead;

    const auto sequence = sequenceOf(lead);
    if (!sequence) return std::nullopt;
    char32_t c = lead & (0x3F >> sequence->trailing);
    for (Sequence rest = *sequence; rest.trailing > 0; rest = {rest.trailing - 1}) {
        if (text.empty()) return std::nullopt;
        const auto byte = static_cast<uint8_t>(text.front());
        if (byte < rest.lowest || byte > rest.highest) return std::nullopt;
        text.remove_prefix(1);
        c = c << 6 | (byte & 0x3F);
    }
    return c;
}

std::optional<char32_t> takeUtf16(std::u16string_view& text) {
    const char32_t high = text.front();
    text.remove_prefix(1);
    if (!isSurrogate(high)) return high;
    if (high >= kLowSurrogates || text.empty()) return std::nullopt;

    const char32_t low = text.front();
    if (!isSurrogate(low) || low < kLowSurrogates) return std::nullopt;
    text.remove_prefix(1);
    return kFirstSupplementary + ((high - kHighSurrogates) << 10) + (low - kLowSurrogates);
}

void appendUtf8(std::string& text, char32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
        return;
    }
    const int trailing = c < 0x800 ? 1 : c < kFirstSupplementary ? 2 : 3;
    text += static_cast<char>((0xFF80 >> trailing) | (c >> (6 * trailing)));
    for (int shift = 6 * (trailing - 1); shift >= 0; shift -= 6) text += static_cast<char>(0x80 | (c >> shift & 0x3F));
}

void appendUtf16(std::u16string& text, char32_t c) {
    if (c < kFirstSupplementary) {
        text += static_cast<char16_t>(c);
        return;
    }
    text += static_cast<char16_t>(kHighSurrogates + ((c - kFirstSupplementary) >> 10));
    text += static_cast<char16_t>(kLowSurrogates + (c & 0x3FF));
}

std::string toUtf8(std::u16string_view text) {
    std::string converted;
    converted.reserve(text.size());
    while (!text.empty()) appendUtf8(converted, takeUtf16(text).value_or(kReplacementCharacter));
    return converted;
}

std::u16string toUtf16(std::string_view text) {
    std::u16string converted;
    converted.reserve(text.size());
    while (!text.empty()) appendUtf16(converted, takeUtf8(text).value_or(kReplacementCharacter));
    return converted;
}

}  // namespace qf

std::string UTF16ToUTF8(const std::u16string& text) {
    return qf::toUtf8(text);
}

std::u16string UTF8ToUTF16(const std::string& text) {
    return qf::toUtf16(text);
}
