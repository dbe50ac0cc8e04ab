/*
 * Sorts single UTF-16 code units into white space, dashes, commas and word separators, by ranges
 * and short lists of units. The separator test builds on the white space and comma tests, so a
 * unit added to either also splits search text, unless it is below 0x80 or in General Punctuation,
 * which are decided earlier.
 */
#include "base/ascii.h"
#include "quendal/text.h"

namespace {

constexpr uint16_t kRightSingleQuotationMark = 0x2019;
constexpr uint16_t kIdeographicFullStop = 0x3002;

constexpr bool within(uint16_t unit, uint16_t first, uint16_t last) {
    return unit >= first && unit <= last;
}

constexpr bool among(uint16_t unit, std::u16string_view units) {
    return units.find(unit) != std::u16string_view::npos;
}

constexpr bool isGeneralPunctuation(uint16_t unit) {
    return within(unit, 0x2000, 0x206F);
}

constexpr bool isCjkBracket(uint16_t unit) {
    return within(unit, 0x3008, 0x3011);
}

}  // namespace

bool QFStringUtils_isWhiteSpace(uint16_t unit) {
    return within(unit, '\t', '\r') || within(unit, 0x2000, 0x200A) ||
           among(unit, u" \x0085\u00A0\u1680\u180E\u2028\u2029\u202F\u205F\u3000");
}

bool QFStringUtils_isDashlikeChar(uint16_t unit) {
    return within(unit, 0x2010, 0x2014) || among(unit, u"\u00AD\u058A\u1806\u2212");
}

bool QFStringUtils_isCommaCharacter(uint16_t unit) {
    return among(unit, u",\u3001\uFF0C");
}

bool QFStringUtils_isWordSeparatorForSearchParsing(uint16_t unit) {
    if (unit < 0x80) {
        // Below 0x80 the cast keeps the value. Whatever is not a letter, a digit or listed here
        // separates, control characters included.
        const auto c = static_cast<char>(unit);
        return !qf::ascii::isLetter(c) && !qf::ascii::isDigit(c) && !among(unit, u"'-./_");
    }
    // This block holds typographic dashes too, so U+2013 splits a word although the ASCII hyphen
    // does not. U+2019 is spared because it serves as an apostrophe.
    if (isGeneralPunctuation(unit)) return unit != kRightSingleQuotationMark;
    return QFStringUtils_isCommaCharacter(unit) || QFStringUtils_isWhiteSpace(unit) || unit == kIdeographicFullStop ||
           isCjkBracket(unit);
}
