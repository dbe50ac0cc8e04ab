/*
 * Gives Lua two diagnostic functions. alwaysPrint_L writes one message to standard error;
 * alwaysLogTraceback_L builds its message with Lua's own string.format and dumps it with a
 * traceback.
 */
#include <cstdio>

#include "core/lua/binding/values.h"
#include "core/services/logging.h"

namespace qf {
namespace {

int alwaysPrint_L(lua_State* L) {
    const char* message = lua_tostring(L, 1);
    if (!message) lua::raise(L, "Missing required argument. Expected: message");
    // One write, so that the lines of several threads stay apart.
    const std::string line = std::string(message) + "\r\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    return 0;
}

// Leaves the function on the stack and gives true, or leaves the stack as it was and gives false.
bool pushStringFormat(lua_State* L) {
    lua_getglobal(L, "string");
    const bool exists = lua::Options(L, -1).pushField("format") != LUA_TNIL;
    lua_remove(L, -2);
    if (!exists) lua_pop(L, 1);
    return exists;
}

int alwaysLogTraceback_L(lua_State* L) {
    int format = 1;
    // The thread and the level count are both optional, and `format` moves past each one found.
    // For (thread, 2, "x=%d", 5) it ends at 3.
    lua_State* traced = lua_isthread(L, format) ? lua_tothread(L, format++) : L;
    const int levels = lua::toNumber(L, format) ? saturateTo<int>(lua_tonumber(L, format++)) : 0;
    HxLua_checkString(L, format);

    if (pushStringFormat(L)) {
        lua_insert(L, format);
        // With the function inserted at 3, the top is 5, so 5 - 3 = 2 arguments are passed. The
        // result lands at index 3, where the dump reads it.
        if (lua_pcall(L, lua_gettop(L) - format, 1, 0) != 0) return 0;
    }
    HxLua_dumpTracebackSkippingLevels(traced, lua::toString(L, format).value_or("").data(), levels);
    return 0;
}

}  // namespace

int openLogger_L(lua_State* L) {
    static constexpr luaL_Reg kFunctions[] = {
        {"alwaysPrint", lua::entry<alwaysPrint_L>},
        {"alwaysLogTraceback", lua::entry<alwaysLogTraceback_L>},
        {},
    };
    return lua::pushModule(L, kFunctions);
}

}  // namespace qf
