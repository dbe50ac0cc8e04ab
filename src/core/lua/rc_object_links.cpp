// A proxy's links live in its environment table. While it has none, its environment is the registry.

#include "core/lua/binding/values.h"
#include "quendal/rc_object.h"

using namespace qf;

namespace {

/// Pushes the proxy's table of links; when it has none, pushes nothing and gives false.
bool pushLinks(lua_State* L, int proxy) {
    if (!qflrco_isTransitableRCObject(L, proxy, nullptr)) {
        luaL_error(L, "Expected an RC object proxy. Got a %s", luaL_typename(L, proxy));
    }
    lua_getfenv(L, proxy);
    if (!lua_rawequal(L, -1, LUA_REGISTRYINDEX)) return true;
    lua_pop(L, 1);
    return false;
}

template <class Key>
void getLink(lua_State* L, int index, Key key) {
    const int proxy = lua::absoluteIndex(L, index);
    lua::push(L, key);
    qflrco_getRCObjectLink(L, proxy);
}

template <class Key>
void setLink(lua_State* L, int index, Key key) {
    // The proxy may be the very value that is linked, so the value stays where it is until the end.
    const int proxy = lua::absoluteIndex(L, index);
    lua::push(L, key);
    lua_pushvalue(L, -2);
    qflrco_setRCObjectLink(L, proxy);
    lua_pop(L, 1);
}

}  // namespace

void qflrco_getRCObjectLink(lua_State* L, int index) {
    if (pushLinks(L, index)) {
        lua_insert(L, -2);
        lua_rawget(L, -2);
    } else {
        lua_pushnil(L);
    }
    lua_remove(L, -2);
}

void qflrco_setRCObjectLink(lua_State* L, int index) {
    const int proxy = lua::absoluteIndex(L, index);
    if (!pushLinks(L, proxy)) {
        if (lua_isnil(L, -1)) return lua_pop(L, 2);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfenv(L, proxy);
    }
    lua_insert(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void qflrco_getRCObjectLinkAtIndex(lua_State* L, int index, int key) {
    getLink(L, index, key);
}

void qflrco_setRCObjectLinkAtIndex(lua_State* L, int index, int key) {
    setLink(L, index, key);
}

void qflrco_getRCObjectLinkAtName(lua_State* L, int index, const char* name) {
    getLink(L, index, name);
}

void qflrco_setRCObjectLinkAtName(lua_State* L, int index, const char* name) {
    setLink(L, index, name);
}
