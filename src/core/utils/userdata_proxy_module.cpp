// KSUserdataProxy: factories of empty userdata that each stand for a table, which is their environment.

#include "core/lua/binding/registry.h"
#include "core/utils/modules.h"
#include "quendal/lua_support.h"

namespace qf {
namespace {

// The upvalues of a factory's functions.
constexpr int kName = lua_upvalueindex(1);
constexpr int kMetatable = lua_upvalueindex(2);
/// The environment of a proxy that wraps nothing.
constexpr int kNoTable = lua_upvalueindex(3);
constexpr int kUpvalueCount = 3;

bool isOwnProxy(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return false;
    const bool own = lua_rawequal(L, -1, kMetatable);
    lua_pop(L, 1);
    return own;
}

/// Of the proxy at index 1.
int proxyAndTable(lua_State* L) {
    lua_settop(L, 1);
    lua_getfenv(L, 1);
    if (lua_rawequal(L, 2, kNoTable)) lua_pop(L, 1);
    return lua_gettop(L);
}

int wrap_L(lua_State* L) {
    const bool empty = lua_isnoneornil(L, 1);
    if (!empty) luaL_checktype(L, 1, LUA_TTABLE);
    lua_newuserdata(L, 0);
    lua_pushvalue(L, kMetatable);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, empty ? kNoTable : 1);
    lua_setfenv(L, -2);
    lua_insert(L, 1);
    return proxyAndTable(L);
}

int unwrap_L(lua_State* L) {
    return isOwnProxy(L, 1) ? proxyAndTable(L) : lua::results(L, nullptr);
}

int check_L(lua_State* L) {
    return isOwnProxy(L, 1) ? proxyAndTable(L) : luaL_typerror(L, 1, lua_tostring(L, kName));
}

int opt_L(lua_State* L) {
    if (!lua_isnoneornil(L, 1)) return check_L(L);
    if (lua_gettop(L) > 2) lua_settop(L, 2);
    return lua_gettop(L);
}

int makeFactory_L(lua_State* L) {
    static lua::RegistryKey noTableKey;
    const char* name = HxLua_optString(L, 1, "< anonymous userdata proxy >");
    lua_pushstring(L, name);
    const int firstUpvalue = lua_gettop(L);
    lua_newtable(L);
    const int metatable = lua_gettop(L);
    ksl_pushOrCreateTable(L, LUA_REGISTRYINDEX, &noTableKey);

    const lua_CFunction functions[] = {lua::entry<wrap_L>, lua::entry<unwrap_L>, lua::entry<check_L>,
                                       lua::entry<opt_L>};
    for (const lua_CFunction function : functions) {
        for (int upvalue = 0; upvalue < kUpvalueCount; ++upvalue) lua_pushvalue(L, firstUpvalue + upvalue);
        lua_pushcclosure(L, function, kUpvalueCount);
    }
    lua_pushvalue(L, metatable);
    return std::size(functions) + 1;
}

constexpr luaL_Reg kFunctions[] = {{"makeFactory", lua::entry<makeFactory_L>}, {}};

}  // namespace

int openKSUserdataProxy_L(lua_State* L) {
    return lua::pushModule(L, kFunctions);
}

}  // namespace qf
