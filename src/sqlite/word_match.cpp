/*
 * Searches UTF-8 text for a word or phrase by decoding and folding one character at a time,
 * without allocating. A candidate needs the right first character and, if asked for, a left edge;
 * continuesWith then compares the rest and checks the right edge.
 */
#include "sqlite/word_match.h"

#include <bit>
#include <cstdint>

#include "base/ascii.h"
#include "base/utf.h"
#include "quendal/text.h"

namespace qf::sqlite {
namespace {

/// Reads as leniently as SQLite does, so that both see the same characters, and folds ASCII case. Gives 0 at the end.
char32_t takeFolded(const char*& text) {
    const auto lead = static_cast<uint8_t>(*text++);
    if (lead < 0xC0) return static_cast<uint8_t>(ascii::toLower(static_cast<char>(lead)));

    // The mask strips the length bits: 0xC3 has two leading ones, so 0x1F leaves 3, and a
    // following 0xA9 makes 0xE9.
    char32_t c = lead & (0x7F >> std::countl_one(lead));
    while ((*text & 0xC0) == 0x80) c = c << 6 | (*text++ & 0x3F);
    const bool illFormed = c < 0x80 || isSurrogate(c) || c == 0xFFFE || c == 0xFFFF;
    return illFormed ? kReplacementCharacter : c;
}

bool isSeparator(char32_t c) {
    return c <= UINT16_MAX && QFStringUtils_isWordSeparatorForSearchParsing(static_cast<uint16_t>(c));
}

bool continuesWith(const char* text, const char* word, bool toWordEnd) {
    while (*word) {
        if (takeFolded(text) != takeFolded(word)) return false;
    }
    return !toWordEnd || *text == 0 || isSeparator(takeFolded(text));
}

}  // namespace

bool containsWord(const char* text, const char* word, WordEdges edges) noexcept {
    if (*word == 0) return *text != 0;
    const char32_t first = takeFolded(word);
    if (isSeparator(first)) return false;

    // Starting with a space lets a match at the very beginning count as the start of a word.
    for (char32_t previous = ' '; *text;) {
        const char32_t c = takeFolded(text);
        if (c == first && (edges == WordEdges::end || isSeparator(previous)) &&
            continuesWith(text, word, edges != WordEdges::start)) {
            return true;
        }
        previous = c;
    }
    return false;
}

}  // namespace qf::sqlite
