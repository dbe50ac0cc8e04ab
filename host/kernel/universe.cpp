/*
 * Ties a universe record to a Lua state by storing the record's address in the state's registry,
 * so that the state alone is enough to find it again. Opening a universe creates the state,
 * furnishes it with libraries and module search, and then runs the registered setup procedures;
 * attaching to an existing state furnishes it but runs no procedures. The procedures are shared by
 * the whole process under a lock, and one has to be added before a state is opened to take effect
 * there.
 */
#include "hx/universe.h"

#include <lualib.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "guarded.h"
#include "hx/lua_support.h"
#include "module_search.h"

struct HxLuaUniverse {
    lua_State* L = nullptr;
    bool isMain = false;
};

namespace {

// Only the address is used, as a registry key that no other code can hit by chance.
char universeKey;

struct SetupProcedure {
    std::string name;
    lua_CFunction function;
};

class SetupProcedures {
public:
    static SetupProcedures& shared() {
        static auto& procedures = *new SetupProcedures;
        return procedures;
    }

    void add(int order, SetupProcedure procedure) {
        const std::lock_guard lock(mutex_);
        byOrder_.emplace(order, std::move(procedure));
    }

    // A copy, so that the lock is not held while procedures run. One that adds another does not
    // deadlock, but its addition comes too late for the current run.
    std::multimap<int, SetupProcedure> snapshot() {
        const std::lock_guard lock(mutex_);
        return byOrder_;
    }

private:
    std::mutex mutex_;
    std::multimap<int, SetupProcedure> byOrder_;
};

int furnish_L(lua_State* L) {
    lua_pushlightuserdata(L, &universeKey);
    // The universe came in at index 1. With the key moved below it, the two are in place for the
    // final rawset, once settop has dropped whatever the calls between have left.
    lua_insert(L, 1);
    luaL_openlibs(L);
    hx::installModuleSearch(L);
    lua_settop(L, 2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return 0;
}

bool attach(HxLuaUniverse& universe, lua_State* L) {
    if (!L || lua_cpcall(L, furnish_L, &universe) != 0) return false;
    universe.L = L;
    return true;
}

int runSetupProcedure_L(lua_State* L) {
    const auto& procedure = *static_cast<const SetupProcedure*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    return hx::guarded(L, [&] { return procedure.function(L); });
}

bool runSetupProcedures(lua_State* L) {
    // Ascending order, so -700 runs before 0; equal orders run as they were added. The first
    // failure ends the run.
    for (auto& [order, procedure] : SetupProcedures::shared().snapshot()) {
        if (lua_cpcall(L, runSetupProcedure_L, &procedure) == 0) continue;
        const char* reason = lua_tostring(L, -1);
        HxLua_printf("Setup procedure \"%s\" failed: %s", procedure.name.c_str(), reason ? reason : "(no message)");
        return false;
    }
    return true;
}

}  // namespace

void HxLuaState_addSetupProc(int order, const char* name, lua_CFunction procedure, int) {
    SetupProcedures::shared().add(order, {name, procedure});
}

HxLuaUniverse* HxLuaUniverse_createMainUniverse(KrDebugger*) {
    return new HxLuaUniverse{.isMain = true};
}

lua_State* HxLuaState_open(HxLuaUniverse* universe) {
    if (universe->L) return universe->L;
    lua_State* L = luaL_newstate();
    if (attach(*universe, L) && runSetupProcedures(L)) return L;
    if (L) lua_close(L);
    // `attach` may have set this already. Left in place, it would point to a closed state, which
    // the next open would return and a close would close again.
    universe->L = nullptr;
    return nullptr;
}

HxLuaUniverse* HxLuaUniverse_attachToLuaState(lua_State* L, int, KrDebugger*, const char*) {
    auto universe = std::make_unique<HxLuaUniverse>();
    return attach(*universe, L) ? universe.release() : nullptr;
}

void HxLuaUniverse_close(HxLuaUniverse* universe) {
    // The state goes first, since finalizers that run in lua_close can still look up the record.
    if (universe && universe->L) lua_close(universe->L);
    delete universe;
}

// Gives NULL for a state that was never furnished, because the missing entry reads as nil.
HxLuaUniverse* HxLuaState_getUniverse(lua_State* L) {
    lua_pushlightuserdata(L, &universeKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    void* universe = lua_touserdata(L, -1);
    lua_pop(L, 1);
    return static_cast<HxLuaUniverse*>(universe);
}

HxBool HxLuaState_isMainUniverse(lua_State* L) {
    const HxLuaUniverse* universe = HxLuaState_getUniverse(L);
    return universe && universe->isMain;
}
