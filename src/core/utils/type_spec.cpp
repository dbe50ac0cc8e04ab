#include "core/utils/type_spec.h"

#include "base/ascii.h"

namespace qf {
namespace {

// Field names are upvalues too, since pushing a text that the collector has dropped would allocate.
constexpr int kTypeKey = lua_upvalueindex(2);
constexpr int kMetatableKey = lua_upvalueindex(3);
constexpr int kUpvalueCount = 3;

template <class Predicate>
bool anyAlternative(std::string_view alternatives, Predicate accepts) {
    for (;;) {
        const size_t bar = alternatives.find('|');
        if (accepts(ascii::trim(alternatives.substr(0, bar), " "))) return true;
        if (bar == alternatives.npos) return false;
        alternatives.remove_prefix(bar + 1);
    }
}

bool names(std::string_view alternatives, std::string_view type) {
    return alternatives == type || anyAlternative(alternatives, [&](std::string_view name) { return name == type; });
}

/// Of the table on top of the stack.
bool declaresType(lua_State* L, std::string_view alternatives) {
    lua_pushvalue(L, kTypeKey);
    lua_gettable(L, -2);
    const auto type = lua::toString(L, -1);
    const bool declared = type && names(alternatives, *type);
    lua_pop(L, 1);
    return declared;
}

bool hasDeclaredType(lua_State* L, int value, std::string_view alternatives) {
    const lua::StackGuard guard(L);
    if (!lua_getmetatable(L, value)) return false;
    if (declaresType(L, alternatives)) return true;
    lua_pushvalue(L, kMetatableKey);
    lua_gettable(L, -2);
    return lua_istable(L, -1) && declaresType(L, alternatives);
}

bool isCallable(lua_State* L, int value) {
    if (lua_isfunction(L, value)) return true;
    if (!(lua_istable(L, value) || lua_isuserdata(L, value)) || !luaL_getmetafield(L, value, "__call")) return false;
    lua_pop(L, 1);
    return true;
}

bool keywordAccepts(lua_State* L, int value, std::string_view word) {
    const auto abbreviates = [&](std::string_view keyword) { return keyword.starts_with(word); };
    if (abbreviates("callable")) return isCallable(L, value);
    if (abbreviates("+string")) return !lua::toString(L, value).value_or("").empty();
    return abbreviates("!nil") && !lua_isnil(L, value);
}

/// Pops the checker, a set or a predicate. A predicate that raises has not accepted.
bool checkerAccepts(lua_State* L, int value) {
    const int checker = lua_gettop(L);
    lua_pushvalue(L, value);
    bool answered = true;
    if (lua_istable(L, checker)) {
        lua_gettable(L, checker);
    } else {
        answered = lua_pcall(L, 1, 1, 0) == 0;
    }
    const bool accepted = answered && lua_toboolean(L, -1);
    lua_settop(L, checker - 1);
    return accepted;
}

/// Searches the checkers, since a lookup would need a new Lua string for the name.
bool namedCheckerAccepts(lua_State* L, int value, std::string_view name) {
    for (lua_pushnil(L); lua_next(L, kCheckers); lua_pop(L, 1)) {
        if (lua::toString(L, -2) == name) {
            lua_remove(L, -2);
            return checkerAccepts(L, value);
        }
    }
    return false;
}

bool anyCheckerAccepts(lua_State* L, int value, int spec, std::string_view alternatives) {
    lua_pushvalue(L, spec);
    lua_rawget(L, kCheckers);
    if (!lua_isnil(L, -1)) return checkerAccepts(L, value);
    lua_pop(L, 1);
    return anyAlternative(alternatives, [&](std::string_view name) { return namedCheckerAccepts(L, value, name); });
}

}  // namespace

int pushMatchingModule(lua_State* L, const luaL_Reg* functions) {
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "__type");
    lua_pushliteral(L, "__metatable");
    luaI_openlib(L, nullptr, functions, kUpvalueCount);
    return 1;
}

bool matchesTypeSpec(lua_State* L, int value, int spec) {
    std::string_view alternatives = lua::checkStringOrNumber(L, spec);
    if (alternatives.starts_with('?')) {
        if (lua_isnil(L, value)) return true;
        alternatives.remove_prefix(1);
    }
    return names(alternatives, luaL_typename(L, value)) || hasDeclaredType(L, value, alternatives) ||
           anyAlternative(alternatives, [&](std::string_view word) { return keywordAccepts(L, value, word); }) ||
           anyCheckerAccepts(L, value, spec, alternatives);
}

}  // namespace qf
