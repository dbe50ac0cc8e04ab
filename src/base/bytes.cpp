/*
 * Writes bytes as hexadecimal text by looking up each nibble in a string of digits, so 0x3C
 * becomes "3c" or "3C".
 */
#include "base/bytes.h"

namespace qf {

std::string toHex(Bytes bytes, LetterCase letters) {
    const std::string_view digits = letters == LetterCase::lower ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

}  // namespace qf
