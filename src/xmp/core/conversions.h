// Between property values, which are all text, and booleans and integers.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qf::xmp {

/// "true", "t" and "1", or "false", "f" and "0", in any case.
bool ConvertToBool(std::string_view text);

/// Decimal, or up to sixteen hexadecimal digits after "0x" as a bit pattern.
int64_t ConvertToInt64(std::string_view text);

/// `format` is a printf format for one long long, and never outside input. An empty one means decimal.
std::string ConvertFromInt64(int64_t value, const char* format = "");

/// Fails for the empty text, as every conversion does.
void verifyConvertible(std::string_view text);

/// The control characters that a packet never holds; they become spaces.
constexpr bool isUnwantedControl(char32_t c) {
    return c == 0x7F || (c < 0x20 && c != '\t' && c != '\n' && c != '\r');
}

/// `text` as it may be stored in a node: checked to be UTF-8 that XML can carry, with unwanted controls as spaces.
std::string storableText(std::string_view text);

}  // namespace qf::xmp
