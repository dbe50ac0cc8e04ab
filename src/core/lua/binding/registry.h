// What native code keeps in a universe: registry entries under the address of a native object.

#pragma once

#include "core/lua/binding/values.h"

namespace qf::lua {

/// An object whose address names a registry entry. Never declare one const: the linker may merge equal constants.
struct RegistryKey {
    char unused = 0;
};

/// Pushes the entry, or nil.
inline void pushRegistered(lua_State* L, const void* key) {
    pushPointer(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

/// Pops the top value into the entry.
inline void setRegistered(lua_State* L, const void* key) {
    pushPointer(L, key);
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

inline void clearRegistered(lua_State* L, const void* key) {
    lua_pushnil(L);
    setRegistered(L, key);
}

/// The userdata in the entry, or NULL.
template <class T>
T* registeredPointer(lua_State* L, const void* key) {
    pushRegistered(L, key);
    void* pointer = lua_touserdata(L, -1);
    lua_pop(L, 1);
    return static_cast<T*>(pointer);
}

}  // namespace qf::lua
