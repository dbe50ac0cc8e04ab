/*
 * Gives Lua userdata the methods and properties of a native class. The first object of a class in
 * a Lua state builds its metatable, which the registry then keeps; later objects share it. Every
 * method and property is a closure over a `Binding`, and `callMethod_L` checks self against it
 * before the native function runs. Native code checks a value through `hx::classAt`, which reads
 * the class back from the metatable.
 */
#include "hx/direct_object.h"

#include <cstring>
#include <string_view>

#include "guarded.h"
#include "packed_object.h"

namespace {

/// Under this address a class's metatable holds the class. The registry holds the metatable under the class's address.
char classKey;

/// The upvalue of the Lua function that stands for a method or property.
struct Binding {
    // Plain pointers only, so the userdata that holds a binding needs no `__gc`. The metatable's
    // address stays valid because the registry keeps the table alive.
    const HxDirectObjectClass* type;
    const void* metatable;
    HxDirectObjectFunction function;
};

void* mutableAddress(const void* address) {
    return const_cast<void*>(address);
}

// Scripts can pass any value as self, so its metatable must be the very one that the binding was
// made with. Otherwise a payload of another type would reach the native function.
int callMethod_L(lua_State* L) {
    const auto& binding = *static_cast<const Binding*>(lua_touserdata(L, lua_upvalueindex(1)));
    void* payload = lua_touserdata(L, 1);
    if (!payload || !lua_getmetatable(L, 1)) return luaL_typerror(L, 1, binding.type->name);
    const bool isOfClass = lua_topointer(L, -1) == binding.metatable;
    // The native function must find only its arguments on the stack.
    lua_pop(L, 1);
    if (!isOfClass) return luaL_typerror(L, 1, binding.type->name);
    return hx::guarded(L, [&] { return binding.function(payload, L); });
}

// Puts the class before the arguments: a call with (a, b) reaches the constructor as (class, a,
// b).
int callConstructor_L(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    auto* type = static_cast<HxDirectObjectClass*>(lua_touserdata(L, 1));
    if (!type->constructor) return luaL_error(L, "%s has no constructor", type->name);
    return hx::guarded(L, [&] { return type->constructor(type, L); });
}

/// `__index` of a class with properties. Its upvalues are the tables of methods and of property readers.
int indexWithProperties_L(lua_State* L) {
    lua_pushvalue(L, 2);
    // Properties are looked up first, so one hides a method of the same name.
    lua_rawget(L, lua_upvalueindex(2));
    if (lua_isnil(L, -1)) {
        // Drops the nil, which leaves the key on top. The raw get replaces it with the method, or
        // with nil for an unknown name.
        lua_settop(L, 2);
        lua_rawget(L, lua_upvalueindex(1));
    } else {
        // The reader is a `callMethod_L` closure too, so it gets the object as self and checks it.
        lua_pushvalue(L, 1);
        lua_call(L, 1, 1);
    }
    return 1;
}

/// Pushes a table of the plain functions of `list`, and enters its metamethods in the metatable.
void pushFunctions(lua_State* L, const HxDirectObjectClass& type, int metatable, const HxDirectObjectMethod* list) {
    // A missing list gives an empty table. `metatable` must be an absolute index, because the
    // stack grows while it is in use.
    lua_newtable(L);
    for (; list && list->name; ++list) {
        new (lua_newuserdata(L, sizeof(Binding))) Binding{&type, lua_topointer(L, metatable), list->function};
        lua_pushcclosure(L, callMethod_L, 1);
        // Metamethods go to the metatable alone, so a script does not find them by indexing an
        // object. For the others, -2 is the new table under the closure.
        lua_setfield(L, std::string_view(list->name).starts_with("__") ? metatable : -2, list->name);
    }
}

void pushNewMetatable(lua_State* L, const HxDirectObjectClass& type) {
    luaL_checkstack(L, 6, type.name);
    lua_newtable(L);
    const int metatable = lua_gettop(L);
    lua_pushlightuserdata(L, &classKey);
    lua_pushlightuserdata(L, mutableAddress(&type));
    lua_rawset(L, metatable);
    // Scripts must not reach `__gc`, or lend the metatable to a userdata of another size.
    lua_pushstring(L, type.name);
    lua_setfield(L, metatable, "__metatable");

    pushFunctions(L, type, metatable, type.methods);
    // Without properties the table of methods itself becomes `__index`, and a lookup needs no C
    // call.
    if (type.properties) {
        pushFunctions(L, type, metatable, type.properties);
        lua_pushcclosure(L, indexWithProperties_L, 2);
    }
    lua_setfield(L, metatable, "__index");
}

// Leaves one value on the stack either way. Each Lua state builds its own metatable on first use.
void pushMetatable(lua_State* L, const HxDirectObjectClass& type) {
    lua_pushlightuserdata(L, mutableAddress(&type));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 1);
    pushNewMetatable(L, type);
    lua_pushlightuserdata(L, mutableAddress(&type));
    // The registry takes this copy, and the original stays for the caller.
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

}  // namespace

// Leaves the stack as it was, so a caller may go on using a negative index. A userdata from
// elsewhere has no entry under `classKey`; the nil found there becomes a null pointer.
const HxDirectObjectClass* hx::classAt(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
    lua_pushlightuserdata(L, &classKey);
    lua_rawget(L, -2);
    const void* type = lua_touserdata(L, -1);
    lua_pop(L, 2);
    return static_cast<const HxDirectObjectClass*>(type);
}

void* HxDirectObject_checkPushAllocToLua(lua_State* L, const HxDirectObjectClass* type) {
    // Zeroed before the metatable is attached, so `__gc` cannot meet an uninitialised payload. If
    // building the metatable raises, the userdata is collected without a `__gc`.
    void* payload = std::memset(lua_newuserdata(L, type->payloadSize), 0, type->payloadSize);
    pushMetatable(L, *type);
    lua_setmetatable(L, -2);
    return payload;
}

void HxDirectObject_checkPushClassToLua(lua_State* L, const HxDirectObjectClass* type) {
    lua_pushlightuserdata(L, mutableAddress(type));
    lua_pushcclosure(L, callConstructor_L, 1);
}

void* HxDirectObject_checkFromLua(lua_State* L, int index, const HxDirectObjectClass* type) {
    void* payload = HxDirectObject_fromLua(L, index, type);
    // `luaL_typerror` raises, so the caller never gets a null pointer.
    if (!payload) luaL_typerror(L, index, type->name);
    return payload;
}

void* HxDirectObject_fromLua(lua_State* L, int index, const HxDirectObjectClass* type) {
    return hx::classAt(L, index) == type ? lua_touserdata(L, index) : nullptr;
}

void* HxDirectObject_optFromLua(lua_State* L, int index, const HxDirectObjectClass* type, int) {
    return HxDirectObject_fromLua(L, index, type);
}

void HxDirectObject_predecrementCount(lua_State*, int) {}
