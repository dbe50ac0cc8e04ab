/*
 * Prepares Lua universes with debug functions, init steps, a loader for chunks carried as
 * resources, and preloaded modules. Loaders and steps are first gathered in two process-wide
 * chains, which each preparation then reads, so rows added later do not reach a universe that is
 * already prepared. One entry point also empties the stack and protects the globals before the
 * rest; the other leaves the globals unprotected and publishes the resource loader as a global.
 * Files are then loaded by name through `require`.
 */
#include "core/lua/universe.h"

#include <atomic>
#include <chrono>
#include <new>
#include <string_view>

#include <hx/lua_support.h>
#include "base/assertion.h"
#include "core/lua/binding/values.h"
#include "platform/clock.h"

namespace qf {
namespace {

/// Lists of rows, each ended by a NULL name. Lists are only ever added, so readers take no lock.
template <class Row>
class Chain {
public:
    /// `failureLine` is the line that the report of a failed allocation names.
    void prepend(const Row* rows, unsigned failureLine) {
        if (!rows) return;
        // The link keeps only the pointer, so the rows must stay valid for good. When another
        // thread gets in first, the failed exchange writes the new head into `next`, and the retry
        // links to that.
        auto* newLink = new (std::nothrow) Link{rows, head_.load()};
        if (!newLink) failedAssertion("core\\lua\\ksluainitsequence", failureLine, "newLink");
        while (!head_.compare_exchange_weak(newLink->next, newLink)) continue;
    }

    /// Newest list first, each in its own order.
    void forEachRow(auto visit) const {
        // The head is read once, so a list added during the walk is not visited.
        for (const Link* link = head_.load(); link; link = link->next) {
            for (const Row* row = link->rows; row->name; ++row) visit(*row);
        }
    }

private:
    struct Link {
        const Row* rows;
        const Link* next;
    };

    std::atomic<const Link*> head_{nullptr};
};

// Constant initialization makes both chains usable from the static initializers of other files,
// whatever order those run in.
constinit Chain<luaL_Reg> packageLoaders;
constinit Chain<ksl_InitStep> initSteps;

int doNothing_L(lua_State*) {
    return 0;
}

int timeNow_L(lua_State* L) {
    constexpr std::chrono::seconds kFrom1601To1970{11'644'473'600};
    // Rounds down to whole seconds, then moves the epoch: 0 in Unix time becomes 11644473600.
    const auto now = std::chrono::floor<std::chrono::seconds>(platform::wallTime()) + kFrom1601To1970;
    lua_pushnumber(L, static_cast<double>(now.count()));
    return 1;
}

int GCElapsedTime_L(lua_State* L) {
    lua_pushnumber(L, 0);
    return 1;
}

int extendDebugNamespace_L(lua_State* L) {
    static constexpr luaL_Reg kFunctions[] = {
        {"print", HxLua_debugPrint_L},       {"printTraceback", doNothing_L},    {"timeNow", timeNow_L},
        {"resetGCElapsedTime", doNothing_L}, {"GCElapsedTime", GCElapsedTime_L}, {},
    };
    lua_getglobal(L, "debug");
    // With a null library name, `luaL_register` fills the table on top of the stack.
    luaL_register(L, nullptr, kFunctions);
    return 0;
}

void runInitSteps(lua_State* L) {
    const auto run = [L](const ksl_InitStep& step) {
        // Each step starts with an empty stack, so anything the caller had there is lost. The
        // calls are unprotected: an error in one step skips the rest.
        lua_settop(L, 0);
        lua_pushcfunction(L, step.fn);
        lua_call(L, 0, 0);
    };
    run({"debug namespace", extendDebugNamespace_L});
    initSteps.forEachRow(run);
}

// Reading a missing global gives nil, and assigning a new one is silently dropped, also through
// `lua_setglobal`. Globals that exist can still be changed, and `rawset` bypasses the handlers.
void protectGlobals(lua_State* L) {
    lua_createtable(L, 0, 3);
    lua_pushcfunction(L, doNothing_L);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, doNothing_L);
    lua_setfield(L, -2, "__newindex");
    lua_pushliteral(L, "_G is protected");
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, LUA_GLOBALSINDEX);
}

int QFCore_loadLuaAsResource(lua_State* L) {
    // The pushed name stays on the stack, which keeps its pointer valid during the call. Dots are
    // kept: `a.b` is looked up as `a.b.lua`.
    QFLuaPackage_loadLuaAsResource(L, lua_pushfstring(L, "%s.lua", luaL_checkstring(L, 1)));
    return 1;
}

}  // namespace

void lua::prependLoader(lua_State* L) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    luaL_checktype(L, -1, LUA_TTABLE);
    // At -3 lies the caller's function, below `package` and `loaders`; the final pop removes all
    // three.
    lua_pushvalue(L, -3);
    prependToList(L, -2);
    lua_pop(L, 3);
}

}  // namespace qf

using namespace qf;

void ksl_addPackageLoaders(const luaL_Reg* loaders) {
    packageLoaders.prepend(loaders, 288);
}

void ksl_addInitSteps(const ksl_InitStep* steps) {
    initSteps.prepend(steps, 307);
}

void ksl_fillPreload(lua_State* L) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, -3, "preload");
    }
    // Later writes replace earlier ones and the newest list comes first, so for a duplicate name
    // the list added first wins.
    packageLoaders.forEachRow([L](const luaL_Reg& module) {
        lua_pushcfunction(L, module.func);
        lua_setfield(L, -2, module.name);
    });
    lua_pop(L, 2);
}

void ksl_prepareUniverse(lua_State* L) {
    lua_settop(L, 0);
    protectGlobals(L);
    runInitSteps(L);
    lua_pushcfunction(L, lua::entry<QFCore_loadLuaAsResource>);
    lua::prependLoader(L);
    ksl_fillPreload(L);
}

void QFCore_addNativeSupport(lua_State* L) {
    runInitSteps(L);
    ksl_fillPreload(L);
    lua_pushcfunction(L, lua::entry<QFCore_loadLuaAsResource>);
    // `prependLoader` uses up one copy; the other becomes the global.
    lua_pushvalue(L, -1);
    lua::prependLoader(L);
    lua_setglobal(L, "QFCore_resourceLoader");
}

// Cuts the name at its last dot: `a.b.lua` asks for `a.b`, and a name without a dot is used whole.
// Leaves one value, the module's result or the error, and gives the status of the call.
int QFCore_loadFile(lua_State* L, const char* fileName) {
    const std::string_view file = fileName ? fileName : "";
    const std::string_view module = file.substr(0, file.rfind('.'));
    lua_getglobal(L, "require");
    lua_pushlstring(L, module.data(), module.size());
    return lua_pcall(L, 1, 1, 0);
}
