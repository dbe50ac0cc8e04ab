#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qf {

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kLastCodePoint = 0x10FFFF;

constexpr bool isSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

/// Takes one character off the front of `text`, which must not be empty. An ill-formed sequence (cut, overlong, a
/// surrogate, beyond U+10FFFF) gives nothing, and its longest well-formed start, at least one byte, is taken.
std::optional<char32_t> takeUtf8(std::string_view& text);

/// The same for UTF-16: a lone surrogate is taken and gives nothing.
std::optional<char32_t> takeUtf16(std::u16string_view& text);

void appendUtf8(std::string& text, char32_t c);
void appendUtf16(std::u16string& text, char32_t c);

/// The whole text in the other form. What is ill-formed becomes U+FFFD.
std::string toUtf8(std::u16string_view text);
std::u16string toUtf16(std::string_view text);

}  // namespace qf
