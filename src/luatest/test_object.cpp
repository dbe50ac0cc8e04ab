/*
 * Implements the Lua object through which a running test reports to its phase, and which owns
 * values to be closed with the test. `pushTestObject` creates it in a protected call, with an
 * environment table of its own and an entry in a weak table that finds it again by address. Lua
 * code, garbage collection or `QFLuaTestBridge_close` can close it. From then on its phase is
 * null, which makes a second closing harmless and turns later reports into no-ops.
 */
#include "luatest/test_object.h"

#include "core/lua/binding/object.h"
#include "core/lua/binding/registry.h"
#include "quendal/lua_support.h"

/// The object's environment table holds the attached values.
struct QFLuaTestBridge {
    // Null until the object is fully built, and again once it is closed.
    qf::Ref<qf::luatest::Phase> phase;
    /// A thread that lives as long as the universe, for closing the object from outside Lua.
    lua_State* closingThread = nullptr;
};

namespace qf::luatest {
namespace {

lua::RegistryKey closingThreadKey;
lua::RegistryKey objectsByPayloadKey;

// Calls `value:close()`. As a function of its own it can run under `lua_pcall`, which also catches
// a value that has no `close`.
int closeValue_L(lua_State* L) {
    lua_getfield(L, 1, "close");
    lua_insert(L, 1);
    lua_call(L, 1, 0);
    return 0;
}

int close(QFLuaTestBridge& self, lua_State* L) {
    if (!self.phase) return 0;
    // The values leave the object first, since closing one may attach more or close the object again.
    lua_getfenv(L, 1);
    lua_newtable(L);
    lua_setfenv(L, 1);
    const int attached = lua_gettop(L);
    // Cutting the stack back to the key drops any error message of the failed call and leaves what
    // `lua_next` needs. One value that fails to close does not keep the others from closing.
    for (lua_pushnil(L); lua_next(L, attached); lua_settop(L, attached + 1)) {
        lua_pushcfunction(L, closeValue_L);
        lua_insert(L, -2);
        lua_pcall(L, 1, 0, 0);
    }
    // The phase goes last, so that values can still log or fail through the object while they are
    // being closed.
    self = {};
    return 0;
}

int waitForTestToFinish(QFLuaTestBridge& self, lua_State* L) {
    if (self.phase) self.phase->waitForTestToFinish(HxLua_checkNumber(L, 2));
    return 0;
}

int waitForTimeout(QFLuaTestBridge&, lua_State* L) {
    lua::raise(L, "QFLuaTestBridge:waitForTimeout: not implemented");
}

int notifyTestDidSucceed(QFLuaTestBridge& self, lua_State*) {
    if (self.phase) self.phase->report();
    return 0;
}

int notifyTestDidFail(QFLuaTestBridge& self, lua_State* L) {
    const char* message = lua_tostring(L, 2);
    // The message is stored before the report wakes the runner, which may soon end the phase and
    // take no more. A number is accepted as text: 42 gives "Test Failure: 42".
    if (self.phase) self.phase->fail(message ? std::string("Test Failure: ") + message : kFailureWithoutDetails);
    return notifyTestDidSucceed(self, L);
}

int expectFailure(QFLuaTestBridge& self, lua_State*) {
    if (self.phase) self.phase->expectFailure();
    return 0;
}

int attachOwned(QFLuaTestBridge& self, lua_State* L) {
    // A closed object takes no ownership: the value is left to its caller.
    if (!self.phase) return 0;
    lua_settop(L, 2);
    lua_getfenv(L, 1);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 2);
    // The value is its own key, so attaching it twice still closes it once. The order of closing
    // is that of a table traversal, not of attaching.
    lua_rawset(L, -3);
    return 0;
}

int log(QFLuaTestBridge& self, lua_State* L) {
    const char* text = lua_tostring(L, 2);
    if (self.phase && text) self.phase->log(text);
    return 0;
}

int testName(QFLuaTestBridge& self, lua_State* L) {
    return lua::results(L, self.phase ? self.phase->functionName : "testName unknown");
}

int luaClassName(QFLuaTestBridge& self, lua_State* L) {
    return lua::results(L, self.phase ? self.phase->testFilePath : "luaClassName unknown");
}

// Collection runs the same `close`, so attached values are closed even if nobody closed the
// object.
const lua::Method kMethods[] = {
    {"__gc", lua::method<close>},
    {"close", lua::method<close>},
    {"waitForTestToFinish", lua::method<waitForTestToFinish>},
    {"waitForTimeout", lua::method<waitForTimeout>},
    {"notifyTestDidSucceed", lua::method<notifyTestDidSucceed>},
    {"notifyTestDidFail", lua::method<notifyTestDidFail>},
    {"expectFailure", lua::method<expectFailure>},
    {"attachOwned", lua::method<attachOwned>},
    {"log", lua::method<log>},
    {"testName", lua::method<testName>},
    {"luaClassName", lua::method<luaClassName>},
    {},
};
const lua::Class<QFLuaTestBridge> kClass({.name = "QFLuaTestBridge", .methods = kMethods});

// One thread serves all objects of a universe. The cache keeps it alive, so the pointer outlasts
// the stack slot that the guard removes.
lua_State* closingThreadOf(lua_State* L) {
    const lua::StackGuard guard(L);
    if (!ksl_fetchCached(L, &closingThreadKey)) {
        lua_newthread(L);
        ksl_cacheStackTop(L, &closingThreadKey);
    }
    return lua_tothread(L, -1);
}

/// Pushes the table of the universe's test objects, which does not keep them alive, and the object's key in it.
void pushObjectsAndKey(lua_State* L, const QFLuaTestBridge* object) {
    ksl_pushOrCreateFullyWeakTable(L, LUA_REGISTRYINDEX, &objectsByPayloadKey);
    lua::pushPointer(L, object);
}

int newTestObject_L(lua_State* L) {
    const Ref phase(static_cast<Phase*>(lua_touserdata(L, 1)));
    QFLuaTestBridge& object = kClass.push(L);
    // Each object needs a fresh table, as the default environment is shared and would mix its
    // values with others.
    lua_newtable(L);
    lua_setfenv(L, 2);
    pushObjectsAndKey(L, &object);
    lua_pushvalue(L, 2);
    lua_rawset(L, -3);
    // Filled in after every step that can raise. An object left half built has no phase, so its
    // collection does nothing.
    object = {phase, closingThreadOf(L)};
    lua_settop(L, 2);
    return 1;
}

// Pushes nil when the object has been collected.
void pushObjectOf(lua_State* L, const QFLuaTestBridge* object) {
    pushObjectsAndKey(L, object);
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

}  // namespace

QFLuaTestBridge* pushTestObject(lua_State* L, Phase& phase) {
    lua_pushcfunction(L, lua::entry<newTestObject_L>);
    lua::pushPointer(L, &phase);
    // The object stays on the stack, and the pointer is valid only while something in Lua keeps
    // the object alive.
    if (lua_pcall(L, 1, 1, 0) == 0) return kClass.to(L, -1);
    lua_pop(L, 1);
    lua::push(L, "Cannot alloc test object");
    return nullptr;
}

}  // namespace qf::luatest

void QFLuaTestBridge_close(QFLuaTestBridge* object) {
    // Reads the object before looking it up, so the caller must still hold it, as the runner does
    // through the registry.
    lua_State* L = object ? object->closingThread : nullptr;
    if (!L) return;
    const qf::lua::StackGuard guard(L);
    // Only a lack of memory can fail here, and the object's collection will try again.
    (void)qf::lua::protect(L, [&] {
        qf::luatest::pushObjectOf(L, object);
        // `close` takes the environment of the value at index 1, so the object has to be there.
        if (!lua_isnil(L, 1)) qf::luatest::close(*object, L);
    });
}
