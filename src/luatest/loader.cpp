/*
 * Loads a Lua test file and keeps the outcome in the registry of the universe that ran it. Either
 * the file's table is stored as the test spec or the error as the load error, and the other entry
 * is cleared, so that nothing of an earlier file is left for the two push functions at the end.
 * Lua gets here through `loadTest`, native code through `loadTestFile`.
 */
#include "luatest/loader.h"

#include <cstdlib>

#include "base/handle.h"
#include "core/lua/binding/registry.h"
#include "core/threading/processor_registry.h"
#include "quendal/packages.h"

namespace qf::luatest {
namespace {

lua::RegistryKey testSpecKey;
lua::RegistryKey loadErrorKey;

/// A file that does not load is a result like any other, and no reason for the host's debugger to stop.
void setBreakOnThrow(lua_State* L, std::optional<bool> value) {
    lua::push(L, value);
    lua_setglobal(L, "HxBreakOnThrow");
}

/// Pushes the file's table and gives true, or pushes the error.
bool pushTestFile(lua_State* L, const char* path) {
    if (!path) {
        lua_newtable(L);
        return true;
    }
    const int status = QFCore_loadFile(L, path);
    // Puts a message on the stack, since `loadTestFile` stores whatever is on top as the error.
    if (status == kForeignExceptionStatus) lua::push(L, kForeignExceptionText);
    if (status != 0) return false;
    if (lua_istable(L, -1)) return true;
    lua::push(L, "test file did not return a table as expected");
    return false;
}

int loadTest_L(lua_State* L) {
    loadTestFile(L, lua_tostring(L, 1));
    return 0;
}

const luaL_Reg kFunctions[] = {{"loadTest", lua::entry<loadTest_L>}, {}};

}  // namespace

void loadTestFile(lua_State* L, const char* path) {
    const lua::StackGuard guard(L);
    setBreakOnThrow(L, false);
    const bool loaded = pushTestFile(L, path);
    lua::setRegistered(L, loaded ? &testSpecKey : &loadErrorKey);
    lua::clearRegistered(L, loaded ? &loadErrorKey : &testSpecKey);
    setBreakOnThrow(L, std::nullopt);
}

int luaopen_QFLuaTestLoader_imp(lua_State* L) {
    return lua::pushModule(L, kFunctions);
}

}  // namespace qf::luatest

using namespace qf;

QFMessaging_Processor* QFLuaTestLoader_messagingProcessorForTestCaseAtPath(const char* path) {
    // The path is part of the id, so different paths get different processors. `leak` passes the
    // reference on to the caller.
    return path ? processorForId(std::string("QFLuaTestLoader.lua :: ") + path).leak() : nullptr;
}

int loadTestForAnalyzer_L(lua_State* L) {
    // Takes over the path, which must come from `malloc`, and frees it when the function ends.
    const Handle<char, free> path(static_cast<char*>(lua_touserdata(L, 1)));
    luatest::loadTestFile(L, path.get());
    return 0;
}

void QFLuaTestLoader_pushTestSpec(lua_State* L) {
    lua::pushRegistered(L, &luatest::testSpecKey);
}

void QFLuaTestLoader_pushTestLoadError(lua_State* L) {
    lua::pushRegistered(L, &luatest::loadErrorKey);
}
