// KSTableUtilsImp, KSArrayUtils and QFVarArgs: small tools for tables and argument lists.

#include <climits>

#include "core/lua/binding/values.h"
#include "core/utils/modules.h"

namespace qf {
namespace {

int derefOpt_L(lua_State* L) {
    const int last = lua_gettop(L);
    if (last == 0) return lua::results(L, nullptr);
    lua_pushvalue(L, 1);
    for (int key = 2; key <= last; ++key) {
        if (!lua_istable(L, -1) || lua_isnil(L, key)) return lua::results(L, nullptr);
        lua_pushvalue(L, key);
        lua_gettable(L, -2);
        lua_remove(L, -2);
    }
    return 1;
}

int overwriteAt_L(lua_State* L) {
    const auto first = saturateTo<int64_t>(luaL_checknumber(L, 2));
    luaL_argcheck(L, first >= 1, 2, "Expected index to be >= 1.");
    luaL_checktype(L, 1, LUA_TTABLE);
    const int count = lua_gettop(L) - 2;
    luaL_argcheck(L, first - 1 <= INT_MAX - count, 2, "number out of range");
    for (int offset = 0; offset < count; ++offset) {
        lua_pushvalue(L, 3 + offset);
        lua_rawseti(L, 1, static_cast<int>(first + offset));
    }
    return lua::results(L, count);
}

/// Pushes the first result of argument 1 called with the value at `index`.
void applyTo(lua_State* L, int index) {
    lua_pushvalue(L, 1);
    lua_pushvalue(L, index);
    lua_call(L, 1, 1);
}

/// Each result takes its argument's slot, so the stack does not grow with the list.
int map_L(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const int last = lua_gettop(L);
    if (last == 1) return 0;
    for (int index = 2; index < last; ++index) {
        applyTo(L, index);
        lua_replace(L, index);
    }
    lua_pushvalue(L, 1);
    lua_insert(L, last);
    lua_call(L, 1, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

int foldl_L(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const int last = lua_gettop(L);
    if (last == 1) lua::raise(L, "Expected base accumulator value for QFVarArgs.accum");
    lua_pushvalue(L, 2);
    for (int index = 3; index <= last; ++index) {
        lua_pushvalue(L, 1);
        lua_insert(L, -2);
        lua_pushvalue(L, index);
        lua_call(L, 2, 1);
    }
    return 1;
}

int findFirst_L(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    for (int index = 2, last = lua_gettop(L); index <= last; ++index) {
        applyTo(L, index);
        if (lua_toboolean(L, -1)) {
            lua_pushvalue(L, index);
            return 1;
        }
        lua_pop(L, 1);
    }
    return 0;
}

constexpr luaL_Reg kTableFunctions[] = {{"derefOpt", lua::entry<derefOpt_L>}, {}};
constexpr luaL_Reg kArrayFunctions[] = {{"overwriteAt", lua::entry<overwriteAt_L>}, {}};
constexpr luaL_Reg kVarArgFunctions[] = {
    {"map", lua::entry<map_L>},
    {"foldl", lua::entry<foldl_L>},
    {"findFirst", lua::entry<findFirst_L>},
    {},
};

}  // namespace

int openKSTableUtilsImp_L(lua_State* L) {
    return lua::pushModule(L, kTableFunctions);
}

int openKSArrayUtils_L(lua_State* L) {
    return lua::pushModule(L, kArrayFunctions);
}

int openQFVarArgs_L(lua_State* L) {
    return lua::pushModule(L, kVarArgFunctions);
}

}  // namespace qf
