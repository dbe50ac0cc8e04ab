#pragma once

#include <memory>
#include <new>

#include "core/lua/binding/values.h"

namespace qf::json {

/// As `lua::entry`, with the text that these classes have for exhausted memory.
template <lua_CFunction function>
int classEntry(lua_State* L) {
    try {
        return function(L);
    } catch (const std::bad_alloc&) {
        lua::raise(L, "Out of memory");
    } catch (const std::exception& failure) {
        lua::raise(L, failure);
    }
}

/// A class of plain userdata, each with a share in a native `T` until it is closed. The metatable is in the registry
/// under the class's name and is its own `__index`, so Lua code can close an object by calling its `__gc`.
template <class T>
struct SharedClass {
    using Share = std::shared_ptr<T>;

    void install(lua_State* L, const luaL_Reg* methods) const {
        luaL_newmetatable(L, name);
        luaL_register(L, nullptr, methods);
        lua_pushvalue(L, -1);
        lua_setfield(L, -2, "__index");
        lua_pop(L, 1);
    }

    int push(lua_State* L, Share object) const {
        // The share goes in last, when nothing can raise any more and `__gc` is sure to release it.
        auto* share = new (lua_newuserdata(L, sizeof(Share))) Share;
        luaL_getmetatable(L, name);
        lua_setmetatable(L, -2);
        *share = std::move(object);
        return 1;
    }

    bool isAt(lua_State* L, int index) const {
        const lua::StackGuard guard(L);
        if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return false;
        luaL_getmetatable(L, name);
        return lua_rawequal(L, -1, -2);
    }

    /// Empty for a closed object. Raises for a value of another kind.
    Share& check(lua_State* L, int index) const { return *static_cast<Share*>(luaL_checkudata(L, index, name)); }

    Share& checkOpen(lua_State* L, int index) const {
        Share& share = check(L, index);
        if (!share) lua::raise(L, lua_pushfstring(L, "%s already closed", name));
        return share;
    }

    const char* name;
};

/// The `__gc` of a `SharedClass`.
template <const auto& kClass>
int close_L(lua_State* L) {
    kClass.check(L, 1).reset();
    return 0;
}

}  // namespace qf::json
