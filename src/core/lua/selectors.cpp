// Selectors as Lua strings.

#include "core/lua/binding/registry.h"
#include "core/threading/selector.h"
#include "quendal/lua_support.h"

using namespace qf;

QFMessaging_Selector* QFMessaging_Selector_fromLua(lua_State* L, int index) {
    // Each universe remembers its selectors, which keeps busy processors off the process-wide table's lock.
    static lua::RegistryKey cacheKey;
    const int text = lua::absoluteIndex(L, index);
    luaL_checktype(L, text, LUA_TSTRING);
    ksl_pushOrCreateTable(L, LUA_REGISTRYINDEX, &cacheKey);
    lua_pushvalue(L, text);
    lua_rawget(L, -2);
    auto* found = static_cast<Selector*>(lua_touserdata(L, -1));
    if (!found) {
        found = selector(lua_tostring(L, text));
        lua_pushvalue(L, text);
        lua::pushPointer(L, found);
        lua_rawset(L, -4);
    }
    lua_pop(L, 2);
    return found;
}

void QFMessaging_Selector_pushToLua(const QFMessaging_Selector* selector, lua_State* L) {
    selector ? lua::push(L, selector->text) : lua_pushnil(L);
}
