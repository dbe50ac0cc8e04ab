// Base64 for native callers and for Lua.

#include <cstdlib>
#include <cstring>

#include "base/base64.h"
#include "core/lua/ks_data.h"
#include "quendal/text.h"

namespace qf {
namespace {

/// With a NUL after it, in memory that `releaseBase64` frees.
void* copyForCaller(const std::string& bytes) {
    // The extra byte holds the NUL that c_str() guarantees after the last byte, so memcpy may read
    // size() + 1 bytes. It also means that empty input asks malloc for one byte, never zero.
    void* copy = std::malloc(bytes.size() + 1);
    if (!copy) HxThrowInsufficientMemory();
    return std::memcpy(copy, bytes.c_str(), bytes.size() + 1);
}

int encode(lua_State* L) {
    lua::assertThat(L, lua_gettop(L) == 1, "lua_gettop( L ) == 1");
    // Data is encoded byte for byte and any other argument through its text; an argument that is
    // neither encodes as empty.
    const Bytes bytes = lua::toBytes(L, 1).value_or(asBytes(lua::toString(L, 1).value_or("")));
    return lua::results(L, toBase64(bytes));
}

int decode(lua_State* L) {
    lua::assertThat(L, lua_gettop(L) == 1 || lua_gettop(L) == 2, "lua_gettop( L ) == 1 || lua_gettop( L ) == 2");
    const auto text = lua::toString(L, 1);
    const auto bytes = text ? fromBase64(*text) : std::nullopt;
    // An absent second argument compares unequal to "blob", so a call with one argument gets a
    // string. Here text that cannot be decoded gives "", the same as empty text.
    if (lua::toString(L, 2) != "blob") return lua::results(L, bytes.value_or(""));
    KSData_pushReferenceToData(L, bytes ? bytes->data() : nullptr, bytes ? bytes->size() : 0);
    return 1;
}

}  // namespace
}  // namespace qf

using namespace qf;

size_t encodeBase64(const uint8_t* bytes, size_t length, char** out) {
    const std::string text = toBase64({bytes, length});
    *out = static_cast<char*>(copyForCaller(text));
    // The length leaves out the NUL. `out` is set for empty input too, so that buffer also has to
    // be released.
    return text.size();
}

size_t decodeBase64(const char* text, size_t length, uint8_t** out) {
    const auto bytes = fromBase64({text, length});
    // Returns before `out` is written, so 0 means that there is no buffer to read or release,
    // whether the text was empty or could not be decoded.
    if (!bytes || bytes->empty()) return 0;
    *out = static_cast<uint8_t*>(copyForCaller(*bytes));
    return bytes->size();
}

// Pairs with the malloc in copyForCaller, so delete would be wrong here. Null is allowed, as free
// ignores it.
void releaseBase64(void* buffer) {
    std::free(buffer);
}

int encodeBase64_L(lua_State* L) {
    return lua::entry<encode>(L);
}

int decodeBase64_L(lua_State* L) {
    return lua::entry<decode>(L);
}
