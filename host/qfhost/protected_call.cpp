/*
 * Runs a C++ callable under lua_pcall, with a message handler that adds a traceback while the
 * failed frames still exist, and puts the stack back to its former height either way.
 */
#include "protected_call.h"

#include <cstdio>

#include "quendal/lua_support.h"

namespace qfhost {
namespace {

int addTraceback_L(lua_State* L) {
    lua_pushstring(L, ksl_toString(L, 1));
    lua_getglobal(L, "debug");
    lua_getfield(L, -1, "traceback");
    lua_pushvalue(L, 2);
    // Level 1 would be this handler itself, so the trace starts one above, where the error was
    // raised.
    lua_pushinteger(L, 2);
    lua_call(L, 2, 1);
    return 1;
}

int runBody_L(lua_State* L) {
    const auto& body = *static_cast<const std::function<void()>*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    body();
    return 0;
}

}  // namespace

bool runProtected(lua_State* L, const std::function<void()>& body) {
    const int top = lua_gettop(L);
    lua_pushcfunction(L, addTraceback_L);
    lua_pushcfunction(L, runBody_L);
    lua_pushlightuserdata(L, const_cast<std::function<void()>*>(&body));
    // The handler lies below the called function, at a fixed index: with 3 values on the stack
    // before, it is at 4.
    const bool succeeded = lua_pcall(L, 1, 0, top + 1) == 0;
    if (!succeeded) {
        const char* message = lua_tostring(L, -1);
        // Puts the script's earlier output ahead of the message when both streams go to the same
        // place.
        std::fflush(stdout);
        std::fprintf(stderr, "qfhost: %s\n", message ? message : "an error without a message");
    }
    lua_settop(L, top);
    return succeeded;
}

}  // namespace qfhost
