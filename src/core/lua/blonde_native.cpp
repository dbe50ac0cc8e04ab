// BLONDE for code that has no Lua state.

#include <hx/kernel.h>

#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "core/lua/blonde.h"

using namespace qf;
using namespace qf::blonde;

namespace {

using Kind = Token::Kind;

/// A stream for the caller to free, or null when `write` throws.
template <class Write>
void* newStream(Write write, size_t* length = nullptr) {
    try {
        Writer out;
        write(out);
        if (length) *length = out.bytes().size();
        return out.take().release();
    } catch (const std::exception&) {
        return nullptr;
    }
}

void writeRecord(void* writer, const HxTransitCargoRecord* record) {
    Writer& out = *static_cast<Writer*>(writer);
    switch (record->type) {
        case LUA_TNONE:
        case LUA_TNIL: return out.marker(Marker::nil);
        case LUA_TBOOLEAN: return out.boolean(record->boolean);
        case LUA_TNUMBER: return out.number(record->number);
        case LUA_TSTRING: return out.string(asBytes(record->stringBytes, record->stringLength));
        case LUA_TTABLE:
            if (record->pairCount >= 0) out.marker(Marker::table);
            if (record->pairCount <= 0) out.marker(Marker::tableEnd);
            return;
        default: throw std::invalid_argument("a cargo value has no encoding");
    }
}

Token failure(std::string_view message) {
    return {Kind::unknown, 0, asBytes(message)};
}

Token readLongString(ByteReader& in) {
    const Token length = readToken(in);
    if (length.kind != Kind::integer) return failure(kNoStringLength);
    if (length.number < 0) return failure(kNegativeLength);
    const auto bytes = in.take(static_cast<uint64_t>(length.number));
    return bytes ? Token{Kind::string, 0, *bytes} : failure(kCutShort);
}

/// The stream's first value if it is a scalar; else a token of unknown kind whose string says what is wrong.
Token readScalar(ByteReader in) {
    if (in.byte() != kSignature) return failure(kNoSignature);
    if (in.byte() != kVersion) return failure("blonde_decode: cannot decode data encoded with a newer BLONDE version");

    switch (const Token token = readToken(in); token.kind) {
        case Kind::integer:
        case Kind::number:
        case Kind::boolean:
        case Kind::nil:
        case Kind::string: return token;
        case Kind::longString: return readLongString(in);
        case Kind::table:
            return failure("blonde_decode: encoded Lua tables are not supported in the C (native) BLONDE API");
        default: return failure("blonde_decode: could not understand BLONDE type marker");
    }
}

char* newText(Bytes bytes) {
    auto* text = static_cast<char*>(std::calloc(bytes.size() + 1, 1));
    if (text) asText(bytes).copy(text, bytes.size());
    return text;
}

std::optional<blonde_CValue> toCValue(const Token& token) {
    switch (token.kind) {
        case Kind::integer:
            return blonde_CValue{blonde_CValueType_integer, {.integer = static_cast<int32_t>(token.number)}};
        case Kind::number: return blonde_CValue{blonde_CValueType_double, {.number = token.number}};
        case Kind::boolean: return blonde_CValue{blonde_CValueType_boolean, {.boolean = token.number != 0}};
        case Kind::nil: return blonde_CValue{blonde_CValueType_nil};
        default:
            char* text = newText(token.string);
            if (!text) return std::nullopt;
            return blonde_CValue{token.kind == Kind::string ? blonde_CValueType_string : blonde_CValueType_error,
                                 {.text = text}};
    }
}

}  // namespace

std::optional<std::string_view> blonde::decodeText(Bytes stream) {
    const Token token = readScalar(ByteReader(stream));
    return token.kind == Kind::string ? std::optional(asText(token.string)) : std::nullopt;
}

void* blonde_encode_null() {
    return newStream([](Writer& out) { out.marker(Marker::nil); });
}

void* blonde_encode_boolean(int value) {
    return newStream([=](Writer& out) { out.boolean(value != 0); });
}

void* blonde_encode_int(int32_t value) {
    return newStream([=](Writer& out) { out.integer(value); });
}

void* blonde_encode_double(double value) {
    return newStream([=](Writer& out) { out.number(value); });
}

void* blonde_encode_string(const char* text, size_t* length) {
    return text ? newStream([=](Writer& out) { out.string(asBytes(text)); }, length) : nullptr;
}

void* blonde_encode_transit_cargo(HxTransitCargo* cargo, size_t* length) {
    return cargo ? newStream([=](Writer& out) { HxTransitCargo_iterateCargo(cargo, writeRecord, &out); }, length)
                 : nullptr;
}

blonde_CValue* blonde_decode_c(const void* bytes) {
    // The caller vouches that the stream is complete, so the only bound is the longest scalar there can be.
    constexpr size_t kLongestScalarStream = size_t{INT32_MAX} + 8;
    std::unique_ptr<blonde_CValue, Free> record(static_cast<blonde_CValue*>(std::malloc(sizeof(blonde_CValue))));
    if (!record) return nullptr;
    const auto value = toCValue(readScalar(ByteReader(asBytes(bytes, bytes ? kLongestScalarStream : 0))));
    if (!value) return nullptr;
    *record = *value;
    return record.release();
}

void blonde_free(void* pointer) {
    std::free(pointer);
}
