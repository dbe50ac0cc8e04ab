/* `require "MessagingCounts"` is a function that gives the numbers of live processors and messaging objects. */

#include <lua.h>

#include "quendal/messaging.h"

static int counts_L(lua_State* L) {
    lua_pushinteger(L, QFMessaging_countActiveProcessors());
    lua_pushinteger(L, QFMessaging_totalObjects());
    return 2;
}

QF_API int luaopen_MessagingCounts(lua_State* L) {
    lua_pushcfunction(L, counts_L);
    return 1;
}
