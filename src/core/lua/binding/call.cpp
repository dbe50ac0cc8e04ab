#include "core/lua/binding/call.h"

#include <new>

namespace qf::lua {

void raise(lua_State* L, std::string_view message) {
    luaL_where(L, 1);
    lua_pushlstring(L, message.data(), message.size());
    lua_concat(L, 2);
    lua_error(L);
    __builtin_unreachable();
}

void raise(lua_State* L, const std::exception& failure) {
    HxLua_throwProgramError(L, dynamic_cast<const std::bad_alloc*>(&failure) ? "not enough memory" : failure.what());
}

std::string errorText(lua_State* L) {
    if (lua_gettop(L) == 0) return "(no error object)";
    if (const char* text = lua_tostring(L, -1)) return text;
    return std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
}

}  // namespace qf::lua
