// The bytes of a BLONDE stream; docs/blonde.md describes them.

#pragma once

#include <bit>
#include <cstdint>

#include "base/byte_reader.h"

namespace qf::blonde {

/// The first byte of a value that is neither a small integer nor a short string.
enum class Marker : uint8_t {
    int16 = 'i',
    int32 = 'l',
    number = 'n',
    falseValue = 'f',
    trueValue = 't',
    nil = 'z',
    longString = 's',
    table = 'k',
    tableEnd = 'x',
    tuple = 'p',
    custom = 'u',
};

constexpr uint8_t kSignature = 'y';
constexpr uint8_t kVersion = 1;

/// An integer of at most this magnitude is its own first byte.
constexpr int kLargestSmallInteger = 100;

/// A short string's first byte is this plus its length.
constexpr uint8_t kShortStringBase = 0x80;
constexpr size_t kLongestShortString = 27;

// What both readers say.
constexpr char kCutShort[] = "blonde_decode: unexpected end of string";
constexpr char kNoSignature[] = "blonde_decode: cannot decode data that does not specify BLONDE version";
constexpr char kNoStringLength[] = "blonde_decode: BLONDE_LONG_STRING marker not followed by numeric length";
constexpr char kNegativeLength[] = "blonde_decode: cannot append negative number of bytes";

/// A first byte, with the bytes of fixed length that belong to it.
struct Token {
    enum class Kind { integer, number, boolean, nil, string, longString, table, tableEnd, tuple, custom, unknown, cut };

    Kind kind;
    double number = 0;  ///< Also of an integer, and of a boolean as 0 or 1.
    Bytes string;
};

namespace detail {

template <class Stored, class Bits>
inline Token readNumber(ByteReader& in, Token::Kind kind) {
    const auto bits = in.littleEndian<Bits>();
    return bits ? Token{kind, static_cast<double>(std::bit_cast<Stored>(*bits))} : Token{Token::Kind::cut};
}

}  // namespace detail

[[gnu::always_inline]] inline Token readToken(ByteReader& in) {
    using Kind = Token::Kind;
    const auto first = in.byte();
    if (!first) return {Kind::cut};

    if (const size_t length = *first - size_t{kShortStringBase}; length <= kLongestShortString) {
        const auto string = in.take(length);
        return string ? Token{Kind::string, 0, *string} : Token{Kind::cut};
    }
    if (const auto small = static_cast<int8_t>(*first); small <= kLargestSmallInteger) {
        return {Kind::integer, static_cast<double>(small)};
    }
    switch (static_cast<Marker>(*first)) {
        case Marker::int16: return detail::readNumber<int16_t, uint16_t>(in, Kind::integer);
        case Marker::int32: return detail::readNumber<int32_t, uint32_t>(in, Kind::integer);
        case Marker::number: return detail::readNumber<double, uint64_t>(in, Kind::number);
        case Marker::falseValue: return {Kind::boolean, 0};
        case Marker::trueValue: return {Kind::boolean, 1};
        case Marker::nil: return {Kind::nil};
        case Marker::longString: return {Kind::longString};
        case Marker::table: return {Kind::table};
        case Marker::tableEnd: return {Kind::tableEnd};
        case Marker::tuple: return {Kind::tuple};
        case Marker::custom: return {Kind::custom};
    }
    return {Kind::unknown};
}

}  // namespace qf::blonde
