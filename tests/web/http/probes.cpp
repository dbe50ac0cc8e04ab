// The Lua module `HttpProbes`: what a request could leave behind.

#include <lauxlib.h>
#include <lua.h>

#include <filesystem>

#include "quendal/messaging.h"

namespace {

int holdings_L(lua_State* L) {
    lua_newtable(L);
    lua_pushinteger(L, QFMessaging_totalObjects());
    lua_setfield(L, -2, "objects");
    lua_pushinteger(L, std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
    lua_setfield(L, -2, "descriptors");
    return 1;
}

}  // namespace

QF_API int luaopen_HttpProbes(lua_State* L) {
    lua_newtable(L);
    lua_pushcfunction(L, holdings_L);
    lua_setfield(L, -2, "holdings");
    return 1;
}
