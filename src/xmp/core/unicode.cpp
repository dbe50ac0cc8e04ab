/*
 * Decodes and encodes single characters and turns whole UTF-8 texts into UTF-16 or UTF-32 bytes.
 * The UTF-16 and UTF-32 functions share templates whose `Form` supplies the byte order, so the
 * rules for both orders stand in one place. Malformed input fails at once, while a character cut
 * off by the end of the input decodes with length 0 and is left to the caller to judge.
 * `convertUnicode` handles ASCII itself and calls these functions for the rest.
 */
#include "xmp/core/unicode.h"

#include <algorithm>
#include <array>

#include "base/utf.h"
#include "xmp/core/error.h"

namespace qf::xmp {

namespace {

constexpr char32_t kFirstHighSurrogate = 0xD800;
constexpr char32_t kFirstLowSurrogate = 0xDC00;
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr int kSurrogateBits = 10;

/// The first character that needs each length of UTF-8.
constexpr char32_t kFirstOfLength[] = {0, 0, 0x80, 0x800, kFirstSupplementary};
constexpr size_t kLongestUTF8 = 4;

[[noreturn]] void malformed(const char* message) {
    fail(ErrorId::BadParam, message);
}

// Encoders call this too, whatever form they write, so its messages speak of UTF-32 there as well:
// the `char32_t` they are given is a UTF-32 unit.
char32_t verified(char32_t codePoint) {
    if (codePoint > kLastCodePoint) malformed("Bad UTF-32 - out of range");
    if (isSurrogate(codePoint)) malformed("Bad UTF-32 - surrogate code point");
    return codePoint;
}

// The `isSurrogate` test supplies the upper bound; the comparison alone would also accept units
// above the surrogates.
bool isLowSurrogate(char32_t unit) {
    return isSurrogate(unit) && unit >= kFirstLowSurrogate;
}

template <class Form>
Decoded decodeUTF16(std::span<const char16_t> units) {
    const char32_t first = Form::ordered(units[0]);
    if (!isSurrogate(first)) return {first, 1};
    if (isLowSurrogate(first)) malformed("Bad UTF-16 - leading low surrogate");
    // A high surrogate at the very end is incomplete, not malformed: its partner may still come.
    if (units.size() < 2) return {};
    const char32_t second = Form::ordered(units[1]);
    if (!isLowSurrogate(second)) malformed("Bad UTF-16 - missing low surrogate");
    // Each surrogate carries ten bits. For D83D DE00 that is 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600.
    return {kFirstSupplementary + ((first - kFirstHighSurrogate) << kSurrogateBits) + (second - kFirstLowSurrogate), 2};
}

template <class Form>
size_t encodeUTF16(char32_t codePoint, std::span<char16_t> room) {
    // Building the units aside means that a surrogate pair is written whole or not at all.
    std::u16string units;
    appendUtf16(units, verified(codePoint));
    if (units.size() > room.size()) return 0;
    std::transform(units.begin(), units.end(), room.begin(), Form::ordered);
    return units.size();
}

template <class Form>
size_t encodeUTF32(char32_t codePoint, std::span<char32_t> room) {
    // Without room the code point is not verified, so a bad one gives 0 here instead of failing.
    if (room.empty()) return 0;
    room[0] = Form::ordered(verified(codePoint));
    return 1;
}

template <class To>
std::string convertWhole(std::string_view utf8) {
    using Unit = typename To::Unit;
    constexpr size_t kChunkBytes = 16384;
    std::array<Unit, kChunkBytes / sizeof(Unit)> chunk;
    std::string bytes;
    // No character takes more UTF-16 or UTF-32 units than it takes UTF-8 bytes, so this is enough
    // for the whole result.
    bytes.reserve(utf8.size() * sizeof(Unit));
    while (!utf8.empty()) {
        const Converted done = convertUnicode<UTF8, To>(utf8, chunk);
        // Each turn starts with an empty chunk that has room for any character, so reading nothing
        // can only mean that the text ends inside one. A pair that no longer fits at a chunk's end
        // is simply read again in the next turn.
        if (done.read == 0) fail(ErrorId::BadUnicode, "Incomplete Unicode at end of string");
        bytes.append(reinterpret_cast<const char*>(chunk.data()), done.written * sizeof(Unit));
        utf8.remove_prefix(done.read);
    }
    return bytes;
}

}  // namespace

Decoded CodePoint_from_UTF8(std::span<const char> units) {
    const auto lead = static_cast<uint8_t>(units[0]);
    if (isAscii(lead)) return {lead, 1};
    // The leading one bits give the length: 0xE2 is 11100010, hence 3. A single one bit marks a
    // continuation byte, which cannot come first.
    const auto length = static_cast<size_t>(std::countl_one(lead));
    if (length == 1 || length > kLongestUTF8) malformed("Invalid UTF-8 sequence length");
    if (length > units.size()) return {};

    // The mask keeps the lead byte's payload. For E2 82 AC it leaves 2, and the loop makes that
    // 0x82 and then 0x20AC.
    char32_t codePoint = lead & (0x7F >> length);
    for (const char unit : units.subspan(1, length - 1)) {
        if ((unit & 0xC0) != 0x80) malformed("Invalid UTF-8 data byte");
        codePoint = codePoint << 6 | (unit & 0x3F);
    }
    if (isSurrogate(codePoint)) malformed("Bad UTF-8 - surrogate code point");
    if (codePoint > kLastCodePoint) malformed("Bad UTF-8 - out of range");
    // C0 80, for instance, decodes to 0, which is below the 0x80 where two bytes begin.
    if (codePoint < kFirstOfLength[length]) malformed("Bad UTF-8 - overlong form");
    return {codePoint, length};
}

Decoded CodePoint_from_UTF16Nat(std::span<const char16_t> units) {
    return decodeUTF16<UTF16Nat>(units);
}

Decoded CodePoint_from_UTF16Swp(std::span<const char16_t> units) {
    return decodeUTF16<UTF16Swp>(units);
}

Decoded CodePoint_from_UTF32Nat(std::span<const char32_t> units) {
    return {verified(units[0]), 1};
}

Decoded CodePoint_from_UTF32Swp(std::span<const char32_t> units) {
    return {verified(swapBytes(units[0])), 1};
}

size_t CodePoint_to_UTF8(char32_t codePoint, std::span<char> room) {
    std::string units;
    appendUtf8(units, verified(codePoint));
    return units.size() > room.size() ? 0 : units.copy(room.data(), units.size());
}

size_t CodePoint_to_UTF16Nat(char32_t codePoint, std::span<char16_t> room) {
    return encodeUTF16<UTF16Nat>(codePoint, room);
}

size_t CodePoint_to_UTF16Swp(char32_t codePoint, std::span<char16_t> room) {
    return encodeUTF16<UTF16Swp>(codePoint, room);
}

size_t CodePoint_to_UTF32Nat(char32_t codePoint, std::span<char32_t> room) {
    return encodeUTF32<UTF32Nat>(codePoint, room);
}

size_t CodePoint_to_UTF32Swp(char32_t codePoint, std::span<char32_t> room) {
    return encodeUTF32<UTF32Swp>(codePoint, room);
}

// The text is taken to be whole, so a cut-off character is an error here. On failure `text` has
// not moved.
char32_t takeCodePoint(std::string_view& text) {
    const Decoded next = CodePoint_from_UTF8(text);
    if (next.length == 0) malformed("Invalid UTF-8 data byte");
    text.remove_prefix(next.length);
    return next.codePoint;
}

// No byte order mark is added; the caller has to know the order it asked for.
std::string ToUTF16(std::string_view utf8, std::endian order) {
    return order == std::endian::native ? convertWhole<UTF16Nat>(utf8) : convertWhole<UTF16Swp>(utf8);
}

std::string ToUTF32(std::string_view utf8, std::endian order) {
    return order == std::endian::native ? convertWhole<UTF32Nat>(utf8) : convertWhole<UTF32Swp>(utf8);
}

}  // namespace qf::xmp
