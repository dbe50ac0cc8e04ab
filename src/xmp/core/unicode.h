// Strict conversions between the Unicode forms. Malformed input fails with `BadParam` and a message that says how.
// Names that end in Nat mean the machine's byte order, those in Swp the other one.

#pragma once

#include <bit>
#include <span>
#include <string>
#include <string_view>

namespace qf::xmp {

/// One character and the units that it took. The length is 0 when the input ends inside the character.
struct Decoded {
    char32_t codePoint;
    size_t length;
};

constexpr bool isAscii(char32_t c) {
    return c < 0x80;
}

constexpr char16_t swapBytes(char16_t unit) {
    return __builtin_bswap16(unit);
}

constexpr char32_t swapBytes(char32_t unit) {
    return __builtin_bswap32(unit);
}

// Decoders need at least one unit. Encoders return the units written, 0 if the character does not fit.
Decoded CodePoint_from_UTF8(std::span<const char> units);
Decoded CodePoint_from_UTF16Nat(std::span<const char16_t> units);
Decoded CodePoint_from_UTF16Swp(std::span<const char16_t> units);
Decoded CodePoint_from_UTF32Nat(std::span<const char32_t> units);
Decoded CodePoint_from_UTF32Swp(std::span<const char32_t> units);
size_t CodePoint_to_UTF8(char32_t codePoint, std::span<char> room);
size_t CodePoint_to_UTF16Nat(char32_t codePoint, std::span<char16_t> room);
size_t CodePoint_to_UTF16Swp(char32_t codePoint, std::span<char16_t> room);
size_t CodePoint_to_UTF32Nat(char32_t codePoint, std::span<char32_t> room);
size_t CodePoint_to_UTF32Swp(char32_t codePoint, std::span<char32_t> room);

/// Takes one character off the front of a whole UTF-8 text, which must not be empty.
char32_t takeCodePoint(std::string_view& text);

/// One form of Unicode, as `convertUnicode` needs it.
template <class CodeUnit, auto decoder, auto encoder, bool swapped = false>
struct UnicodeForm {
    using Unit = CodeUnit;
    static constexpr auto decode = decoder;
    static constexpr auto encode = encoder;

    /// Turns a unit as it is stored into its value, and back.
    static constexpr Unit ordered(Unit unit) {
        if constexpr (swapped) return swapBytes(unit);
        return unit;
    }
};

using UTF8 = UnicodeForm<char, CodePoint_from_UTF8, CodePoint_to_UTF8>;
using UTF16Nat = UnicodeForm<char16_t, CodePoint_from_UTF16Nat, CodePoint_to_UTF16Nat>;
using UTF16Swp = UnicodeForm<char16_t, CodePoint_from_UTF16Swp, CodePoint_to_UTF16Swp, true>;
using UTF32Nat = UnicodeForm<char32_t, CodePoint_from_UTF32Nat, CodePoint_to_UTF32Nat>;
using UTF32Swp = UnicodeForm<char32_t, CodePoint_from_UTF32Swp, CodePoint_to_UTF32Swp, true>;

struct Converted {
    size_t read = 0;
    size_t written = 0;
};

/// Converts whole characters until the output is full or the input ends, perhaps inside a character.
template <class From, class To>
Converted convertUnicode(std::span<const typename From::Unit> input, std::span<typename To::Unit> output) {
    Converted done;
    while (done.read < input.size() && done.written < output.size()) {
        if (const auto unit = static_cast<char32_t>(From::ordered(input[done.read])); isAscii(unit)) {
            output[done.written++] = To::ordered(static_cast<typename To::Unit>(unit));
            ++done.read;
            continue;
        }
        const Decoded next = From::decode(input.subspan(done.read));
        const size_t length = next.length > 0 ? To::encode(next.codePoint, output.subspan(done.written)) : 0;
        if (length == 0) break;
        done.read += next.length;
        done.written += length;
    }
    return done;
}

inline constexpr auto UTF8_to_UTF16Nat = convertUnicode<UTF8, UTF16Nat>;
inline constexpr auto UTF8_to_UTF16Swp = convertUnicode<UTF8, UTF16Swp>;
inline constexpr auto UTF8_to_UTF32Nat = convertUnicode<UTF8, UTF32Nat>;
inline constexpr auto UTF8_to_UTF32Swp = convertUnicode<UTF8, UTF32Swp>;
inline constexpr auto UTF16Nat_to_UTF8 = convertUnicode<UTF16Nat, UTF8>;
inline constexpr auto UTF16Swp_to_UTF8 = convertUnicode<UTF16Swp, UTF8>;
inline constexpr auto UTF32Nat_to_UTF8 = convertUnicode<UTF32Nat, UTF8>;
inline constexpr auto UTF32Swp_to_UTF8 = convertUnicode<UTF32Swp, UTF8>;
inline constexpr auto UTF16Nat_to_UTF32Nat = convertUnicode<UTF16Nat, UTF32Nat>;
inline constexpr auto UTF16Nat_to_UTF32Swp = convertUnicode<UTF16Nat, UTF32Swp>;
inline constexpr auto UTF16Swp_to_UTF32Nat = convertUnicode<UTF16Swp, UTF32Nat>;
inline constexpr auto UTF16Swp_to_UTF32Swp = convertUnicode<UTF16Swp, UTF32Swp>;
inline constexpr auto UTF32Nat_to_UTF16Nat = convertUnicode<UTF32Nat, UTF16Nat>;
inline constexpr auto UTF32Nat_to_UTF16Swp = convertUnicode<UTF32Nat, UTF16Swp>;
inline constexpr auto UTF32Swp_to_UTF16Nat = convertUnicode<UTF32Swp, UTF16Nat>;
inline constexpr auto UTF32Swp_to_UTF16Swp = convertUnicode<UTF32Swp, UTF16Swp>;

/// A whole UTF-8 text as the bytes of another form. A text that ends inside a character fails with `BadUnicode`.
std::string ToUTF16(std::string_view utf8, std::endian order);
std::string ToUTF32(std::string_view utf8, std::endian order);

}  // namespace qf::xmp
