/*
 * Tells JSON null, objects and arrays apart in Lua. Null is one registered function, recognised by
 * identity, while a table's kind comes from a type field in its metatable or else from its length.
 * `installMarkers` has to run first, and table indexes must be absolute because values are pushed
 * before they are used.
 */
#include "web/json/lua/markers.h"

#include <cstring>

#include "core/lua/binding/registry.h"

namespace qf::json {
namespace {

constexpr const char* kTypeField = "__jsontype";

lua::RegistryKey nullKey;

bool isMarkerOnTop(lua_State* L, const Marker& marker) {
    luaL_getmetatable(L, marker.metatable);
    const bool same = lua_rawequal(L, -1, -2);
    lua_pop(L, 1);
    return same;
}

/// Nothing for a table that is not marked.
std::optional<bool> isMarkedAsArray(lua_State* L, int table) {
    if (!lua_getmetatable(L, table)) return std::nullopt;
    lua_getfield(L, -1, kTypeField);
    std::optional<bool> array;
    // A type other than the array's counts as object; without a type the table is unmarked,
    // whatever its metatable.
    if (const char* type = lua_tostring(L, -1)) array = std::strcmp(type, kArrayMarker.jsonType) == 0;
    lua_pop(L, 2);
    return array;
}

bool isEmpty(lua_State* L, int table) {
    lua_pushnil(L);
    if (!lua_next(L, table)) return true;
    lua_pop(L, 2);
    return false;
}

}  // namespace

void installMarkers(lua_State* L) {
    lua::setRegistered(L, &nullKey);
    for (const Marker& marker : {kObjectMarker, kArrayMarker}) {
        luaL_newmetatable(L, marker.metatable);
        lua::setField(L, kTypeField, marker.jsonType);
        lua_pop(L, 1);
    }
}

void pushNull(lua_State* L) {
    lua::pushRegistered(L, &nullKey);
}

bool isNull(lua_State* L, int index) {
    if (!lua_isfunction(L, index)) return false;
    pushNull(L);
    const bool same = lua_rawequal(L, index, -1);
    lua_pop(L, 1);
    return same;
}

void mark(lua_State* L, int table, const Marker& marker) {
    const lua::StackGuard guard(L);
    // A metatable of the table's own is kept and given the type, which also marks other tables
    // sharing it. The two marker metatables are swapped instead, since writing to one would change
    // every table it marks.
    if (lua_getmetatable(L, table) && !isMarkerOnTop(L, kObjectMarker) && !isMarkerOnTop(L, kArrayMarker)) {
        lua::setField(L, kTypeField, marker.jsonType);
    } else {
        luaL_getmetatable(L, marker.metatable);
        lua_setmetatable(L, table);
    }
}

bool isArray(lua_State* L, int table, bool emptyTableAsArray) {
    if (const auto marked = isMarkedAsArray(L, table)) return *marked;
    // {1, 2} has length 2 and is an array, {a = 1} has length 0 and is an object, and {} follows
    // the flag.
    return lua_objlen(L, table) != 0 || (emptyTableAsArray && isEmpty(L, table));
}

}  // namespace qf::json
