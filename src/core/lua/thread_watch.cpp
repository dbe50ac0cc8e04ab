#include "core/lua/thread_watch.h"

#include <new>

#include "core/lua/binding/call.h"
#include "core/lua/binding/registry.h"
#include "core/threading/spin.h"

namespace qf::lua {
namespace {

/// The registry entry of the universe's watch: a userdata that lives as long as the universe.
RegistryKey watchKey;

thread_local ThreadWatch* watchHere = nullptr;

ThreadWatch* watchOf(lua_State* L) {
    if (ThreadWatch* watch = ThreadWatch::here()) return watch;
    return ThreadWatch::find(L);
}

// The universe's coroutine functions do what the coroutine library's do, in the same frames, so that neither a hook
// nor a message tells them apart; they only note the switches.

/// How the coroutine library names the state of a coroutine that cannot be resumed; null for one that can.
const char* unresumable(lua_State* L, lua_State* co) {
    if (L == co) return "running";
    switch (lua_status(co)) {
        case LUA_YIELD: return nullptr;
        case 0: {
            lua_Debug frame;
            if (lua_getstack(co, 0, &frame) > 0) return "normal";
            return lua_gettop(co) == 0 ? "dead" : nullptr;
        }
        default: return "dead";
    }
}

/// Resumes `co` with the top `count` values of L's stack. Gives the count of values that it yielded or returned,
/// moved onto L's stack, or -1 with the error on top.
int resume(lua_State* L, lua_State* co, int count) {
    if (!lua_checkstack(co, count)) raise(L, "too many arguments to resume");
    if (const char* state = unresumable(L, co)) {
        lua_pushfstring(L, "cannot resume %s coroutine", state);
        return -1;
    }
    lua_xmove(L, co, count);
    lua_setlevel(L, co);
    int status;
    {
        const ThreadWatch::Switch running(watchOf(L), co);
        status = lua_resume(co, count);
    }
    if (status != 0 && status != LUA_YIELD) {
        lua_xmove(co, L, 1);
        return -1;
    }
    const int results = lua_gettop(co);
    if (!lua_checkstack(L, results + 1)) raise(L, "too many results to resume");
    lua_xmove(co, L, results);
    return results;
}

int resume_L(lua_State* L) {
    lua_State* co = lua_tothread(L, 1);
    luaL_argcheck(L, co, 1, "coroutine expected");
    const int results = resume(L, co, lua_gettop(L) - 1);
    lua_pushboolean(L, results >= 0);
    if (results < 0) {
        lua_insert(L, -2);
        return 2;
    }
    lua_insert(L, -(results + 1));
    return results + 1;
}

int resumeWrapped_L(lua_State* L) {
    const int results = resume(L, lua_tothread(L, lua_upvalueindex(1)), lua_gettop(L));
    if (results >= 0) return results;
    if (lua_isstring(L, -1)) {
        luaL_where(L, 1);
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    return lua_error(L);
}

int wrap_L(lua_State* L) {
    lua_State* co = lua_newthread(L);
    luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
    lua_pushvalue(L, 1);
    lua_xmove(L, co, 1);
    lua_pushcclosure(L, entry<resumeWrapped_L>, 1);
    return 1;
}

void replaceCoroutineFunctions(lua_State* L) {
    const StackGuard guard(L);
    lua_getglobal(L, "coroutine");
    if (!lua_istable(L, -1)) return;
    lua_pushcfunction(L, entry<resume_L>);
    lua_setfield(L, -2, "resume");
    lua_pushcfunction(L, entry<wrap_L>);
    lua_setfield(L, -2, "wrap");
}

}  // namespace

ThreadWatch& ThreadWatch::of(lua_State* L) {
    if (ThreadWatch* watch = find(L)) return *watch;
    auto* watch = new (lua_newuserdata(L, sizeof(ThreadWatch))) ThreadWatch;
    setRegistered(L, &watchKey);
    replaceCoroutineFunctions(L);
    return *watch;
}

ThreadWatch* ThreadWatch::here() noexcept {
    return watchHere;
}

ThreadWatch* ThreadWatch::find(lua_State* L) {
    return registeredPointer<ThreadWatch>(L, &watchKey);
}

void ThreadWatch::hookEveryInstruction(lua_Hook hook) noexcept {
    auto before = hooking_.load();
    // Underway: another call is at it.
    if (before == Hooking::underway || !hooking_.compare_exchange_strong(before, Hooking::underway)) return;
    if (before == Hooking::none) hook_.store(hook, std::memory_order_relaxed);
    if (lua_State* running = running_.load())
        lua_sethook(running, hook_.load(std::memory_order_relaxed), LUA_MASKCOUNT, 1);
    hooking_.store(Hooking::done, std::memory_order_release);
}

lua_State* ThreadWatch::switchTo(lua_State* thread) noexcept {
    // Paired with `hookEveryInstruction`, both in one order: either it finds this thread running, or this finds it
    // underway and waits until it is over, so that the thread it may be hooking is not collected meanwhile.
    lua_State* previous = running_.exchange(thread);
    if (hooking_.load() == Hooking::none) return previous;
    while (hooking_.load() == Hooking::underway) relaxCore();
    if (thread) lua_sethook(thread, hook_.load(std::memory_order_relaxed), LUA_MASKCOUNT, 1);
    return previous;
}

ThreadWatch::Scope::Scope(ThreadWatch& watch, lua_State* L) noexcept : watch_(watch), outer_(watchHere) {
    watchHere = &watch;
    watch_.switchTo(L);
}

ThreadWatch::Scope::~Scope() {
    // The thread that ran before may be gone by the time the watch is used again.
    watch_.switchTo(nullptr);
    watchHere = outer_;
}

}  // namespace qf::lua
