/*
 * Turns property text into booleans and integers and back, and cleans text before it is stored.
 * The readers refuse empty text first and then demand that the whole text is used up, so trailing
 * characters are an error.
 */
#include "xmp/core/conversions.h"

#include <charconv>
#include <cstdio>

#include "base/ascii.h"
#include "xmp/core/error.h"
#include "xmp/core/unicode.h"

namespace qf::xmp {

namespace {

template <class Integer>
Integer readWhole(std::string_view digits, int base) {
    Integer value = 0;
    const char* end = digits.data() + digits.size();
    const std::from_chars_result read = std::from_chars(digits.data(), end, value, base);
    // This check comes first because from_chars also moves past all the digits of a number that is
    // too large. Such a number followed by a letter is thus malformed, and only one made of digits
    // throughout is out of range.
    if (read.ec == std::errc::invalid_argument || read.ptr != end) fail(ErrorId::BadParam, "Invalid integer string");
    if (read.ec == std::errc::result_out_of_range) fail(ErrorId::BadValue, "Invalid integer string");
    return value;
}

}  // namespace

void verifyConvertible(std::string_view text) {
    if (text.empty()) fail(ErrorId::BadValue, "Empty convert-from string");
}

bool ConvertToBool(std::string_view text) {
    verifyConvertible(text);
    const std::string word = ascii::toLower(text);
    if (word == "true" || word == "t" || word == "1") return true;
    if (word == "false" || word == "f" || word == "0") return false;
    fail(ErrorId::BadParam, "Invalid Boolean string");
}

int64_t ConvertToInt64(std::string_view text) {
    verifyConvertible(text);
    // Read as unsigned, so that all 64 bits may be set: "0xFFFFFFFFFFFFFFFF" gives -1.
    if (text.starts_with("0x")) return static_cast<int64_t>(readWhole<uint64_t>(text.substr(2), 16));
    // For text that is all blanks the search gives npos, so the size limits the cut; the empty
    // rest then fails as malformed.
    text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
    // from_chars takes a minus but no plus. The plus of "+-5" stays, so that it fails instead of
    // being read as -5.
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    return readWhole<int64_t>(text, 10);
}

std::string ConvertFromInt64(int64_t value, const char* format) {
    char text[32] = {};
    // The longest decimal value has 20 characters with its sign. Whatever a format makes beyond 31
    // characters is cut off.
    std::snprintf(text, sizeof text, *format ? format : "%lld", static_cast<long long>(value));
    return text;
}

std::string storableText(std::string_view text) {
    std::string stored(text);
    for (std::string_view rest = text; !rest.empty();) {
        const size_t position = text.size() - rest.size();
        const char32_t c = takeCodePoint(rest);
        // Unwanted controls take one byte in UTF-8, so one space replaces each and later positions
        // stay right.
        if (isUnwantedControl(c)) stored[position] = ' ';
        if (c == 0xFFFE || c == 0xFFFF) fail(ErrorId::BadUnicode, "U+FFFE and U+FFFF are not allowed in XML");
    }
    return stored;
}

}  // namespace qf::xmp
