// Character classes and letter case for ASCII alone, whatever the locale.

#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace qf::ascii {

constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}

constexpr bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

constexpr bool isLetter(char c) {
    return isLower(c) || isUpper(c);
}

// A byte outside A to Z passes through unchanged, so the bytes of a UTF-8 sequence survive.
constexpr char toLower(char c) {
    return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char toUpper(char c) {
    return isLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

// Folding the case first lets one range serve both: 'F' and 'f' each give 'f' - 'a' + 10 = 15,
// while 'g' gives nothing.
constexpr std::optional<int> hexValue(char c) {
    if (isDigit(c)) return c - '0';
    const char letter = toLower(c);
    if (letter >= 'a' && letter <= 'f') return letter - 'a' + 10;
    return std::nullopt;
}

inline std::string toLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = toLower(c);
    return lower;
}

// Texts of different lengths are unequal, because std::equal is given both ends.
constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return toLower(x) == toLower(y); });
}

// The result is a view into the text, so it must not outlive the caller's buffer. For " ab " the
// first kept index is 1 and the last is 2, which makes a length of 2.
constexpr std::string_view trim(std::string_view text, std::string_view blanks = " \t\r\n") {
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace qf::ascii
