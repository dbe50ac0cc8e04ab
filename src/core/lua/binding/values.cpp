#include "core/lua/binding/values.h"

#include <exception>

namespace qf::lua {

int pushModule(lua_State* L, const luaL_Reg* functions) {
    lua_newtable(L);
    luaL_register(L, nullptr, functions);
    return 1;
}

void raiseItemError(lua_State* L, int argument, std::string_view item, std::string_view problem) {
    std::string message(item);
    message.append(": ").append(problem);
    luaL_argerror(L, argument, message.c_str());
    std::terminate();  // luaL_argerror does not return
}

std::string typeProblem(lua_State* L, int index, const char* expected) {
    return std::string(expected) + " expected, got " + luaL_typename(L, index);
}

void prependToList(lua_State* L, int index) {
    const int list = absoluteIndex(L, index);
    for (int position = static_cast<int>(lua_objlen(L, list)); position > 0; --position) {
        lua_rawgeti(L, list, position);
        lua_rawseti(L, list, position + 1);
    }
    lua_rawseti(L, list, 1);
}

int Options::pushField(const char* name) const {
    if (lua_istable(L_, index_)) {
        lua_getfield(L_, index_, name);
    } else {
        lua_pushnil(L_);
    }
    return lua_type(L_, -1);
}

std::optional<std::string> Options::string(const char* name) const {
    const StackGuard guard(L_);
    pushField(name);
    return std::optional<std::string>(toString(L_, -1));
}

std::optional<double> Options::number(const char* name) const {
    const StackGuard guard(L_);
    pushField(name);
    return toNumber(L_, -1);
}

std::optional<bool> Options::boolean(const char* name) const {
    const StackGuard guard(L_);
    pushField(name);
    return toBoolean(L_, -1);
}

}  // namespace qf::lua
