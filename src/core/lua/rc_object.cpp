// Proxies: making, recognising and closing them. A proxy is a userdata that holds a QFLuaRCObjectDesc.

#include "core/lua/rc_object.h"

#include <new>
#include <string_view>
#include <utility>

#include "base/scope_exit.h"
#include "core/lua/binding/object.h"
#include "core/lua/binding/registry.h"
#include "quendal/lua_support.h"

using namespace qf;

namespace {

using Proxy = QFLuaRCObjectDesc;

/// Under this key the metatable of live proxies holds their class.
lua::RegistryKey classKey;
lua::RegistryKey proxyTablesKey;
lua::RegistryKey closedMethodsKey;

constexpr int kStackSlots = 10;

/// A proxy that was not closed. Its object is null once its finalizer has run.
Proxy* toProxy(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
    lua::pushPointer(L, &classKey);
    lua_rawget(L, -2);
    const bool isProxy = !lua_isnil(L, -1);
    lua_pop(L, 2);
    return isProxy ? static_cast<Proxy*>(lua_touserdata(L, index)) : nullptr;
}

/// Pushes the weak table that maps the class's objects to their proxies.
void pushProxyTable(lua_State* L, const QFLuaRCObjectClass* type) {
    luaL_checkstack(L, kStackSlots, type->name);
    ksl_pushOrCreateTable(L, LUA_REGISTRYINDEX, &proxyTablesKey);
    ksl_pushOrCreateFullyWeakTable(L, -1, type);
    lua_remove(L, -2);
}

/// Pops a proxy, or nil, into the object's entry.
void setIdentity(lua_State* L, const QFLuaRCObjectClass* type, void* object) {
    pushProxyTable(L, type);
    lua::pushPointer(L, object);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
}

/// The collector drops weak entries before it runs finalizers, so a proxy may find a newer one in its place.
bool isCurrent(lua_State* L, const Proxy& proxy) {
    if (!qflrco_pushRCObjectProxyIfExists(L, proxy.type, proxy.object)) return false;
    const bool same = lua_touserdata(L, -1) == &proxy;
    lua_pop(L, 1);
    return same;
}

void releaseObject(lua_State* L, Proxy& proxy) {
    if (isCurrent(L, proxy)) {
        lua_pushnil(L);
        setIdentity(L, proxy.type, proxy.object);
    }
    if (void* object = std::exchange(proxy.object, nullptr)) proxy.type->retention(proxy.type, object, -1);
}

/// The registry as environment means "no links".
void dropLinks(lua_State* L, int index) {
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    lua_setfenv(L, index);
}

int collect_L(lua_State* L) {
    if (Proxy* proxy = toProxy(L, 1)) releaseObject(L, *proxy);
    return 0;
}

/// Its upvalues are the class and the metatable of the class's closed proxies.
int close_L(lua_State* L) {
    Proxy* proxy = toProxy(L, 1);
    if (!proxy || proxy->type != lua_touserdata(L, lua_upvalueindex(1))) return 0;
    releaseObject(L, *proxy);
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_setmetatable(L, 1);
    lua::willClose(L, 1);
    dropLinks(L, 1);
    return 0;
}

int hasBeenOrWillBeClosed_L(lua_State* L) {
    const Proxy* proxy = toProxy(L, 1);
    return lua::results(L, !proxy || !isCurrent(L, *proxy));
}

int doNothing_L(lua_State*) {
    return 0;
}

void setFunction(lua_State* L, int table, const char* name, lua_CFunction function) {
    lua_pushcfunction(L, function);
    lua_setfield(L, table, name);
}

void fillClosedMethods(lua_State* L, int methods, const void*) {
    setFunction(L, methods, "close", doNothing_L);
    lua_pushboolean(L, true);
    ksl_pushConstantFunction(L);
    lua_setfield(L, methods, "proxyHasBeenOrWillBeClosed");
}

void pushClosedMetatable(lua_State* L, const QFLuaRCObjectClass& type) {
    lua_newtable(L);
    const int metatable = lua_gettop(L);
    ksl_setToStringMetamethodAndProtectMetatablef(L, metatable, "< Closed COM Proxy: %s >", type.name);
    setFunction(L, metatable, "__gc", doNothing_L);
    ksl_pushOrConstructTableForInfo(L, LUA_REGISTRYINDEX, &closedMethodsKey, fillClosedMethods);
    lua_setfield(L, metatable, "__index");
}

void addClassMethods(lua_State* L, const QFLuaRCObjectClass& type, int metatable, int methods) {
    for (const luaL_Reg* method = type.methods; method && method->name; ++method) {
        if (std::string_view(method->name).starts_with("__")) {
            setFunction(L, metatable, method->name, method->func);
            continue;
        }
        lua_getfield(L, methods, method->name);
        if (!lua_isnil(L, -1)) luaL_error(L, "Method %s already exists for class %s", method->name, type.name);
        lua_pop(L, 1);
        setFunction(L, methods, method->name, method->func);
    }
}

void fillMetatable(lua_State* L, int metatable, const void* key) {
    const auto& type = *static_cast<const QFLuaRCObjectClass*>(key);
    luaL_checkstack(L, kStackSlots, type.name);
    ksl_setToStringMetamethodAndProtectMetatablef(L, metatable, "< RCObject Proxy: %s >", type.name);
    setFunction(L, metatable, "__gc", lua::entry<collect_L>);

    lua_newtable(L);
    const int methods = lua_gettop(L);
    setFunction(L, methods, "proxyHasBeenOrWillBeClosed", lua::entry<hasBeenOrWillBeClosed_L>);
    lua::pushPointer(L, &type);
    pushClosedMetatable(L, type);
    lua_pushcclosure(L, lua::entry<close_L>, 2);
    lua_setfield(L, methods, "close");
    addClassMethods(L, type, metatable, methods);
    lua_setfield(L, metatable, "__index");

    lua_pushstring(L, type.name);
    lua_setfield(L, metatable, "__type");
    lua::pushPointer(L, &classKey);
    lua::pushPointer(L, &type);
    lua_rawset(L, metatable);
}

}  // namespace

void QFLuaRCObjectRetention_COM(const QFLuaRCObjectClass*, void* object, int delta) {
    struct Functions {
        void (*queryInterface)();
        uint32_t (*addRef)(void* self);
        uint32_t (*release)(void* self);
    };
    const Functions& functions = **static_cast<const Functions* const*>(object);
    if (delta == 1) functions.addRef(object);
    if (delta == -1) functions.release(object);
}

void qflrco_retainRCObjectForObjectDesc(const QFLuaRCObjectDesc* desc) {
    desc->type->retention(desc->type, desc->object, 1);
}

void qflrco_releaseRCObjectForObjectDesc(const QFLuaRCObjectDesc* desc) {
    desc->type->retention(desc->type, desc->object, -1);
}

int qflrco_pushRCObjectProxyIfExists(lua_State* L, const QFLuaRCObjectClass* type, void* object) {
    if (!object) return 0;
    pushProxyTable(L, type);
    lua::pushPointer(L, object);
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 1);
    return 0;
}

void* qflrco_pushRCObjectProxyAssumingOwnership(lua_State* L, const QFLuaRCObjectClass* type, void* object,
                                                void* extra) {
    if (!object) {
        lua_pushnil(L);
        return nullptr;
    }
    ScopeExit releaseUnlessHandedOn([=] { type->retention(type, object, -1); });
    if (qflrco_pushRCObjectProxyIfExists(L, type, object)) return object;

    new (lua_newuserdata(L, sizeof(Proxy))) Proxy{type, object, extra};
    ksl_pushOrConstructTableForInfo(L, LUA_REGISTRYINDEX, type, fillMetatable);
    // Those allocations may have run a finalizer that pushed this very object.
    if (qflrco_pushRCObjectProxyIfExists(L, type, object)) {
        lua_replace(L, -3);
        lua_pop(L, 1);
        return object;
    }
    lua_setmetatable(L, -2);
    releaseUnlessHandedOn.dismiss();

    dropLinks(L, lua_gettop(L));
    lua_pushvalue(L, -1);
    setIdentity(L, type, object);
    return object;
}

void qflrco_pushRCObjectProxy(lua_State* L, const QFLuaRCObjectClass* type, void* object, void* extra) {
    if (qflrco_pushRCObjectProxyIfExists(L, type, object)) return;
    if (object) type->retention(type, object, 1);
    qflrco_pushRCObjectProxyAssumingOwnership(L, type, object, extra);
}

void qflrco_pushRCObjectProxyForObjectDesc(lua_State* L, const QFLuaRCObjectDesc* desc) {
    qflrco_pushRCObjectProxy(L, desc->type, desc->object, desc->extra);
}

bool qflrco_isTransitableRCObject(lua_State* L, int index, QFLuaRCObjectDesc* desc) {
    const Proxy* proxy = toProxy(L, index);
    if (!proxy || !proxy->object) return false;
    if (desc) *desc = *proxy;
    return true;
}

void* qflrco_toTempRCObject(lua_State* L, int index, const QFLuaRCObjectClass* type) {
    const Proxy* proxy = toProxy(L, index);
    return proxy && proxy->type == type ? proxy->object : nullptr;
}

void* qflrco_checkTempRCObject(lua_State* L, int index, const QFLuaRCObjectClass* type) {
    void* object = qflrco_toTempRCObject(L, index, type);
    if (!object) luaL_typerror(L, lua::absoluteIndex(L, index), type->name);
    return object;
}

bool qflrco_closeRCObject(lua_State* L, int index, const QFLuaRCObjectClass* type) {
    if (!qflrco_toTempRCObject(L, index, type)) return false;
    const lua::StackGuard guard(L);
    const int proxy = lua::absoluteIndex(L, index);
    lua_getfield(L, proxy, "close");
    lua_pushvalue(L, proxy);
    return lua_pcall(L, 1, 0, 0) == 0;
}
