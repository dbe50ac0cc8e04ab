#include "luatest/interruption.h"

#include <new>
#include <utility>

#include "core/lua/binding/call.h"
#include "core/lua/binding/registry.h"

namespace qf::luatest {
namespace {

/// The universe's record of the current errand: a userdata that lives as long as the universe. The wrappers of the
/// coroutine library hold it as their first upvalue.
struct Cell {
    Interruption* current = nullptr;
};

lua::RegistryKey cellKey;

constexpr const char* kStopped = "the file was given up before it had finished";

void raiseStopped(lua_State* L, lua_Debug*) {
    lua::raise(L, kStopped);
}

/// Also from another thread while `thread` runs: this one call Lua allows so.
void stopAtEveryInstruction(lua_State* thread) {
    lua_sethook(thread, raiseStopped, LUA_MASKCOUNT, 1);
}

Cell& cellAt(lua_State* L, int index) {
    return *static_cast<Cell*>(lua_touserdata(L, index));
}

/// Calls the library's function at upvalue `original` with the stack's values, while `coroutine`, which it resumes,
/// counts among the current errand's threads. Gives the number of results.
int callResuming(lua_State* L, int original, lua_State* coroutine) {
    const int arguments = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(original));
    lua_insert(L, 1);
    Interruption* const current = cellAt(L, lua_upvalueindex(1)).current;
    if (!current) {
        lua_call(L, arguments, LUA_MULTRET);
    } else {
        const Interruption::Running running(*current, coroutine);
        lua_call(L, arguments, LUA_MULTRET);
    }
    return lua_gettop(L);
}

/// Upvalues: the cell, the library's resume.
int resume_L(lua_State* L) {
    lua_State* coroutine = lua_tothread(L, 1);
    luaL_argcheck(L, coroutine, 1, "coroutine expected");
    return callResuming(L, 2, coroutine);
}

/// Upvalues: the cell, the coroutine, the library's resume. Raises what the coroutine raised, as the library's own
/// wrapped functions do.
int resumeWrapped_L(lua_State* L) {
    lua_State* coroutine = lua_tothread(L, lua_upvalueindex(2));
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_insert(L, 1);
    const int results = callResuming(L, 3, coroutine);
    if (lua_toboolean(L, 1)) return results - 1;
    if (lua_isstring(L, -1)) {
        luaL_where(L, 1);
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    return lua_error(L);
}

/// Upvalues: the cell, the library's create, the library's resume.
int wrap_L(lua_State* L) {
    luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
    lua_settop(L, 1);
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_insert(L, 1);
    lua_call(L, 1, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_pushvalue(L, lua_upvalueindex(3));
    lua_pushcclosure(L, lua::entry<resumeWrapped_L>, 3);
    return 1;
}

/// Replaces resume and wrap, which pass control to another Lua thread, by functions that count it. Expects the cell
/// on top.
void wrapCoroutineLibrary(lua_State* L) {
    lua_getglobal(L, "coroutine");
    if (!lua_istable(L, -1)) return lua_pop(L, 1);
    lua_getfield(L, -1, "resume");
    lua_pushvalue(L, -3);
    lua_pushvalue(L, -2);
    lua_pushcclosure(L, lua::entry<resume_L>, 2);
    lua_setfield(L, -3, "resume");
    lua_pushvalue(L, -3);
    lua_getfield(L, -3, "create");
    lua_pushvalue(L, -3);
    lua_pushcclosure(L, lua::entry<wrap_L>, 3);
    lua_setfield(L, -3, "wrap");
    lua_pop(L, 2);
}

Interruption*& currentOf(lua_State* L) {
    lua::pushRegistered(L, &cellKey);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        new (lua_newuserdata(L, sizeof(Cell))) Cell;
        lua_pushvalue(L, -1);
        lua::setRegistered(L, &cellKey);
        wrapCoroutineLibrary(L);
    }
    Interruption*& current = cellAt(L, -1).current;
    lua_pop(L, 1);
    return current;
}

}  // namespace

void Interruption::stop() {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    for (lua_State* thread : running_) stopAtEveryInstruction(thread);
}

void Interruption::enter(lua_State* thread) {
    const std::lock_guard lock(mutex_);
    running_.push_back(thread);
    if (stopped_) stopAtEveryInstruction(thread);
}

void Interruption::leave() {
    const std::lock_guard lock(mutex_);
    running_.pop_back();
}

Interruption::Scope::Scope(Interruption& interruption, lua_State* L)
    : current_(currentOf(L)), previous_(std::exchange(current_, &interruption)), running_(interruption, L) {}

Interruption::Scope::~Scope() {
    current_ = previous_;
}

}  // namespace qf::luatest
