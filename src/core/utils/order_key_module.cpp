// QFSortOrderStringsImp: order keys for Lua.

#include <array>
#include <cstdlib>
#include <new>

#include "base/handle.h"
#include "core/lua/binding/registry.h"
#include "core/utils/modules.h"
#include "quendal/lua_support.h"
#include "quendal/order_keys.h"

namespace qf {
namespace {

using Encoding = QFSortOrderStringsEncoding;

constexpr size_t kKeyBufferSize = 1024;

/// By QFSortOrderStringsResult.
constexpr const char* kResultTexts[] = {
    "success",
    "left/right match",
    "left/right out of order",
    "result too long for buffer",
    "invalid character in source",
    "invalid arguments",
};

/// An encoding has no metatable, so it is known by having this table as its environment.
void pushEncodingMark(lua_State* L) {
    static lua::RegistryKey key;
    ksl_pushOrCreateTable(L, LUA_REGISTRYINDEX, &key);
}

bool isEncoding(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(Encoding)) return false;
    const lua::StackGuard guard(L);
    lua_getfenv(L, index);
    pushEncodingMark(L);
    return lua_rawequal(L, -1, -2);
}

const Encoding* checkEncoding(lua_State* L) {
    if (!isEncoding(L, 1)) lua::raise(L, "invalid encoding object");
    return static_cast<const Encoding*>(lua_touserdata(L, 1));
}

QFSortOrderStringsMode toMode(lua_State* L, int index) {
    const auto name = lua::toString(L, index);
    if (name == "low") return QFSortOrderStringsMode_low;
    return name == "high" ? QFSortOrderStringsMode_high : QFSortOrderStringsMode_mid;
}

int keyResult(lua_State* L, QFSortOrderStringsResult result, const char* key) {
    if (result != QFSortOrderStringsResult_success) lua::raise(L, kResultTexts[result]);
    return lua::results(L, key);
}

int makeEncoding_L(lua_State* L) {
    const std::string_view alphabet = lua::checkString(L, 1);
    std::array<uint8_t, UINT8_MAX + 1> charToDigit;
    charToDigit.fill(UINT8_MAX);
    charToDigit[0] = 0;
    uint8_t digit = 0;
    for (const uint8_t byte : asBytes(alphabet)) charToDigit[byte] = digit++;

    const Handle<Encoding, std::free> encoding(
        QFSortOrderStrings_makeEncoding(alphabet.size(), charToDigit.data(), alphabet.data()));
    if (!encoding) lua::raise(L, kResultTexts[QFSortOrderStringsResult_invalidArguments]);
    new (lua_newuserdata(L, sizeof(Encoding))) Encoding(*encoding);
    pushEncodingMark(L);
    lua_setfenv(L, -2);
    return 1;
}

int insertBetween_L(lua_State* L) {
    const Encoding* encoding = checkEncoding(L);
    char key[kKeyBufferSize];
    const auto result = QFSortOrderStrings_insertBetween(lua_tostring(L, 2), lua_tostring(L, 3), key, sizeof key,
                                                         encoding, toMode(L, 4));
    return keyResult(L, result, key);
}

template <auto insert>
int insertBeside_L(lua_State* L) {
    const Encoding* encoding = checkEncoding(L);
    char key[kKeyBufferSize];
    return keyResult(L, insert(lua_tostring(L, 2), key, sizeof key, encoding, toMode(L, 3)), key);
}

constexpr luaL_Reg kFunctions[] = {
    {"makeEncoding", lua::entry<makeEncoding_L>},
    {"insertBetween", lua::entry<insertBetween_L>},
    {"insertAfter", lua::entry<insertBeside_L<QFSortOrderStrings_insertAfter>>},
    {"insertBefore", lua::entry<insertBeside_L<QFSortOrderStrings_insertBefore>>},
    {},
};

}  // namespace

int openQFSortOrderStringsImp_L(lua_State* L) {
    return lua::pushModule(L, kFunctions);
}

}  // namespace qf
