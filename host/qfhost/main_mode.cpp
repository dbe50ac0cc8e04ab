/*
 * Prepares the main universe for the host and then hands the thread to the main loop.
 * `setUpMainUniverse_L` runs as a setup procedure while the state is being opened, and preloads
 * modules whose functions turn Lua callbacks into loop actions. A callback is held as a registry
 * reference, an integer that can travel through the loop and even other threads, while the Lua
 * state itself is touched only on the main thread.
 */
#include "main_mode.h"

#include <hx/universe.h>

#include <atomic>

#include "ending.h"
#include "main_loop.h"
#include "main_thread_requests.h"
#include "quendal/models.h"
#include "quendal/packages.h"
#include "script.h"

namespace qfhost {
namespace {

/// After the library has added its support, and before its code bridge, which takes the library's own loader away.
constexpr int kHostSetupOrder = -700;

// Raises if the value is no function, before any reference is taken. The reference keeps the
// function from being collected until luaL_unref.
int keepFunction(lua_State* L, int index) {
    luaL_checktype(L, index, LUA_TFUNCTION);
    lua_pushvalue(L, index);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

/// An action that calls the function at `index`, once.
MainLoop::Action callOnce(lua_State* L, int index) {
    return [function = keepFunction(L, index)](lua_State* mainState) {
        lua_rawgeti(mainState, LUA_REGISTRYINDEX, function);
        // Given up before the call, so that an error in the function does not leak the reference.
        // The copy on the stack keeps the function alive meanwhile.
        luaL_unref(mainState, LUA_REGISTRYINDEX, function);
        lua_call(mainState, 0, 0);
    };
}

int afterDelay_L(lua_State* L) {
    const double seconds = luaL_checknumber(L, 1);
    MainLoop::shared().afterDelay(seconds, callOnce(L, 2));
    return 0;
}

int asap_L(lua_State* L) {
    MainLoop::shared().post(callOnce(L, 1));
    return 0;
}

int onIdle_L(lua_State* L) {
    MainLoop::shared().onIdle(callOnce(L, 1));
    return 0;
}

int openEventLoopImp_L(lua_State* L) {
    static constexpr luaL_Reg kFunctions[] = {{"afterDelay", afterDelay_L}, {"asap", asap_L}, {"onIdle", onIdle_L}, {}};
    lua_newtable(L);
    luaL_register(L, nullptr, kFunctions);
    return 1;
}

/// A Lua function that any thread can have run. Requests that come before it has started count as one.
struct MainThreadAction {
    static void* fromLua(lua_State* L, int index) { return new MainThreadAction{keepFunction(L, index)}; }

    static void run(void* handle) {
        auto* action = static_cast<MainThreadAction*>(handle);
        // A run that is already waiting serves this request too: three requests before the loop
        // gets there lead to one run.
        if (action->requested.exchange(true)) return;
        MainLoop::shared().post([action](lua_State* L) {
            // Cleared before the call, so that a request made while the function runs queues
            // another run instead of being lost.
            action->requested = false;
            lua_rawgeti(L, LUA_REGISTRYINDEX, action->function);
            lua_call(L, 0, 0);
        });
    }

    /// Goes through the loop as well, and so comes after every run that was asked for.
    static void release(void* handle) {
        // The queue keeps its order, so actions already posted with this pointer finish before the
        // delete. The handle must not be used after its release.
        MainLoop::shared().post([action = static_cast<MainThreadAction*>(handle)](lua_State* L) {
            luaL_unref(L, LUA_REGISTRYINDEX, action->function);
            delete action;
        });
    }

    const int function;
    std::atomic<bool> requested{false};
};

int loadChunk_L(lua_State* L) {
    // Turns the module name "a" into the resource "a.lua". The built string stays on the stack,
    // and so remains valid during the call.
    QFLuaPackage_loadLuaAsResource(L, lua_pushfstring(L, "%s.lua", luaL_checkstring(L, 1)));
    return 1;
}

int setUpMainUniverse_L(lua_State* L) {
    static constexpr HxQFModels_HostCallbacks kCallbacks = {
        MainThreadAction::run,
        MainThreadAction::release,
        MainThreadAction::fromLua,
    };
    const luaL_Reg modules[] = {
        {"HxEventLoopImp", openEventLoopImp_L},
        {"HxMessageProcessorImp", openMessageProcessorImp_L},
        {"HxQFModels", HxQFModels_getNamespaceFactory(&kCallbacks)},
        {},
    };
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    luaL_register(L, nullptr, modules);

    lua_getglobal(L, "table");
    lua_getfield(L, -1, "insert");
    // The stack holds package, preload, table and insert, so -4 is `package`. The call amounts to
    // table.insert(package.loaders, 1, loadChunk_L), which puts this loader ahead of those present
    // at the time.
    lua_getfield(L, -4, "loaders");
    lua_pushinteger(L, 1);
    lua_pushcfunction(L, loadChunk_L);
    lua_call(L, 3, 0);
    return 0;
}

}  // namespace

void runInMainUniverse(const std::string& path) {
    // Has to come before the open, which works from a snapshot of the procedures.
    HxLuaState_addSetupProc(kHostSetupOrder, "Install the host's modules and loader", setUpMainUniverse_L, 0);
    HxLuaUniverse* universe = HxLuaUniverse_createMainUniverse(nullptr);
    lua_State* L = HxLuaState_open(universe);
    if (!L) {
        HxLuaUniverse_close(universe);
        endProcess(nullptr, kScriptFailed);
    }
    // Capturing `path` by reference works because `run` never returns, and so this frame stays
    // alive.
    MainLoop::shared().run(L, [&path](lua_State* mainState) { runScript(mainState, path); });
}

}  // namespace qfhost
