// Values and tables that a state keeps under the address of a native object.

#include <algorithm>
#include <cstdio>

#include "core/lua/binding/registry.h"
#include "quendal/lua_support.h"

using namespace qf;

namespace {

/// Pushes `table[key]`, after making it with `furnish` when it is missing.
template <class Furnish>
int pushOrCreate(lua_State* L, int tableIndex, const void* key, Furnish furnish) {
    // Made absolute before anything is pushed. With five values on the stack, -1 becomes 5 and
    // still names the table once the key lies above it.
    const int table = ksl_normalize(L, tableIndex);
    lua::pushPointer(L, key);
    lua_gettable(L, table);
    // Only nil counts as missing, so a stored `false` is pushed as found.
    if (!lua_isnil(L, -1)) return 0;

    lua_pop(L, 1);
    lua_newtable(L);
    const int created = lua_gettop(L);
    furnish(created);
    // Drops whatever `furnish` left above the new table. The table is stored only after that, so a
    // `furnish` that raises leaves nothing under the key.
    lua_settop(L, created);
    lua::pushPointer(L, key);
    lua_pushvalue(L, created);
    lua_settable(L, table);
    return 1;
}

}  // namespace

// Pseudo-indices, which lie at or below LUA_REGISTRYINDEX, come back unchanged, as do zero and
// positive indices. An index that reaches below the bottom of the stack is held at 0, so that it
// cannot turn into another negative index.
int ksl_normalize(lua_State* L, int index) {
    const bool countsFromTop = index < 0 && index > LUA_REGISTRYINDEX;
    return countsFromTop ? std::max(lua::absoluteIndex(L, index), 0) : index;
}

// Gives 1 with the value pushed, or 0 with the stack as it was.
int ksl_fetchCached(lua_State* L, const void* key) {
    lua::pushRegistered(L, key);
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 1);
    return 0;
}

// Stores a copy, so that the value itself stays on top for the callers to hand back.
void ksl_cacheStackTop(lua_State* L, const void* key) {
    lua_pushvalue(L, -1);
    lua::setRegistered(L, key);
}

void ksl_pushCachedCFunction(lua_State* L, const void* key, lua_CFunction function) {
    if (ksl_fetchCached(L, key)) return;
    lua_pushcfunction(L, function);
    ksl_cacheStackTop(L, key);
}

void ksl_pushCachedLuaFunction(lua_State* L, const void* key, const char* package, const char* function) {
    if (ksl_fetchCached(L, key)) return;
    lua_getglobal(L, "require");
    lua_pushstring(L, package);
    lua_call(L, 1, 1);
    lua_getfield(L, -1, function);
    lua_remove(L, -2);
    // Raised before the caching, so a later call asks `require` again.
    if (lua_isnil(L, -1)) luaL_error(L, "missing function: %s.%s", package, function);
    ksl_cacheStackTop(L, key);
}

int ksl_pushOrCreateTable(lua_State* L, int tableIndex, const void* key) {
    return pushOrCreate(L, tableIndex, key, [](int) {});
}

int ksl_pushOrCreateFullyWeakTable(lua_State* L, int tableIndex, const void* key) {
    return pushOrCreate(L, tableIndex, key, [L](int) { ksl_tableSetFullyWeakMetatable(L); });
}

int ksl_pushOrCreateTableWithIndexMetamethodAndMode(lua_State* L, int tableIndex, const void* key, lua_CFunction index,
                                                    const char* mode) {
    return pushOrCreate(L, tableIndex, key, [=](int created) {
        // With neither a function nor a mode, the table gets no metatable at all.
        if (!index && !mode) return;
        lua_newtable(L);
        lua::setField(L, "__mode", mode);
        if (index) {
            lua_pushcfunction(L, index);
            lua_setfield(L, -2, "__index");
        }
        lua_setmetatable(L, created);
    });
}

void ksl_pushOrConstructTableForInfo(lua_State* L, int tableIndex, const void* key, ksl_TableConstructor constructor) {
    pushOrCreate(L, tableIndex, key, [=](int created) { constructor(L, created, key); });
}

// All fully weak tables of a universe share one metatable, kept in its registry. If the top is not
// a table, the stack stays as it is.
void ksl_tableSetFullyWeakMetatable(lua_State* L) {
    if (lua_gettop(L) == 0 || !lua_istable(L, -1)) {
        std::fputs("Warning: ksl_tableSetFullyWeakMetatable: top of stack was not a table", stderr);
        return;
    }
    static lua::RegistryKey key;
    pushOrCreate(L, LUA_REGISTRYINDEX, &key, [L](int) {
        lua::setField(L, "__mode", "kv");
        // Lua's `getmetatable` then gives this text and its `setmetatable` raises, so scripts
        // cannot alter the shared metatable.
        lua::setField(L, "__metatable", "< fully weak metatable >");
    });
    lua_setmetatable(L, -2);
}
