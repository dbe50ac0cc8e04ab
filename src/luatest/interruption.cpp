#include "luatest/interruption.h"

#include <new>
#include <utility>

#include "core/lua/binding/call.h"
#include "core/lua/binding/registry.h"
#include "core/processor/lua_processor.h"

namespace qf::luatest {
namespace {

/// Between two looks at the flag. A look costs about as much as a few dozen instructions, so this many make the looks
/// vanish beside the counting itself, while a stopped loop still ends well within a millisecond.
constexpr int kInstructionsBetweenLooks = 100'000;

/// The registry entry of the universe's stop flag: a userdata that lives as long as the universe.
lua::RegistryKey flagKey;

constexpr const char* kStopped = "the file was given up before it had finished";

void raiseStopped(lua_State* L, lua_Debug*) {
    lua::raise(L, kStopped);
}

/// The hook of every thread of a universe that can be stopped, until the flag is set.
void lookAtFlag(lua_State* L, lua_Debug*) {
    const auto* stopped = lua::registeredPointer<std::atomic<bool>>(L, &flagKey);
    if (!stopped || !stopped->load(std::memory_order_relaxed)) return;
    lua_sethook(L, raiseStopped, LUA_MASKCOUNT, 1);
    lua::raise(L, kStopped);
}

void hook(lua_State* thread) {
    lua_sethook(thread, lookAtFlag, LUA_MASKCOUNT, kInstructionsBetweenLooks);
}

/// Hooks a thread that was left without a hook again; for good at once when the universe is stopped already, so that
/// a loop that keeps clearing its hook does not keep the count from running out.
void rehook(lua_State* L, lua_State* thread) {
    const auto* stopped = lua::registeredPointer<std::atomic<bool>>(L, &flagKey);
    if (stopped && stopped->load(std::memory_order_relaxed)) {
        lua_sethook(thread, raiseStopped, LUA_MASKCOUNT, 1);
    } else {
        hook(thread);
    }
}

bool isOurs(lua_Hook hook) {
    return hook == lookAtFlag || hook == raiseStopped;
}

/// The registry entries of the debug library's own functions, which the universe's replacements call.
lua::RegistryKey getHookKey;
lua::RegistryKey setHookKey;

/// The thread that a debug function acts on, and how many arguments name it: none or one.
std::pair<lua_State*, int> threadOf(lua_State* L) {
    if (lua_isthread(L, 1)) return {lua_tothread(L, 1), 1};
    return {L, 0};
}

int callRegistered(lua_State* L, const void* key) {
    lua::pushRegistered(L, key);
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

/// `debug.gethook`, to which a thread that carries this hook has none.
int getHook_L(lua_State* L) {
    if (!isOurs(lua_gethook(threadOf(L).first))) return callRegistered(L, &getHookKey);
    lua_pushnil(L);
    lua_pushliteral(L, "");
    lua_pushinteger(L, 0);
    return 3;
}

/// `debug.sethook`, after which a thread left without a hook carries this one again: a hook of the caller's own
/// replaces this one, and putting back the none that `getHook_L` gave puts this one back.
int setHook_L(lua_State* L) {
    const auto [thread, named] = threadOf(L);
    if (!lua_isnoneornil(L, named + 1)) {
        // Checked as the debug library checks, so that the message names this function as it was called.
        luaL_checkstring(L, named + 2);
        luaL_checktype(L, named + 1, LUA_TFUNCTION);
        (void)luaL_optint(L, named + 3, 0);
    }
    callRegistered(L, &setHookKey);
    if (!lua_gethook(thread)) rehook(L, thread);
    return 0;
}

/// So that Lua code of the universe can save its thread's hook, set its own, and put back what it saved.
void hideHookFromDebugLibrary(lua_State* L) {
    const lua::StackGuard guard(L);
    lua_getglobal(L, "debug");
    if (!lua_istable(L, -1)) return;
    lua_getfield(L, -1, "gethook");
    lua_getfield(L, -2, "sethook");
    if (!lua_isfunction(L, -1) || !lua_isfunction(L, -2)) return;
    lua::setRegistered(L, &setHookKey);
    lua::setRegistered(L, &getHookKey);
    lua_pushcfunction(L, lua::entry<getHook_L>);
    lua_setfield(L, -2, "gethook");
    lua_pushcfunction(L, lua::entry<setHook_L>);
    lua_setfield(L, -2, "sethook");
}

/// The first call in a universe makes the flag, and hooks the main thread, from which the processor makes its threads.
std::atomic<bool>& flagOf(lua_State* L) {
    if (auto* stopped = lua::registeredPointer<std::atomic<bool>>(L, &flagKey)) return *stopped;
    auto* stopped = new (lua_newuserdata(L, sizeof(std::atomic<bool>))) std::atomic<bool>(false);
    lua::setRegistered(L, &flagKey);
    hideHookFromDebugLibrary(L);
    if (const LuaProcessor* processor = LuaProcessor::of(L)) hook(processor->mainThread());
    return *stopped;
}

}  // namespace

void Interruption::stop() {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    if (universe_) universe_->store(true, std::memory_order_relaxed);
}

Interruption::Scope::Scope(Interruption& interruption, lua_State* L) : interruption_(interruption) {
    std::atomic<bool>& stopped = flagOf(L);
    // Also where an earlier file left a hook of its own.
    hook(L);
    const std::lock_guard lock(interruption_.mutex_);
    interruption_.universe_ = &stopped;
    if (interruption_.stopped_) stopped.store(true, std::memory_order_relaxed);
}

Interruption::Scope::~Scope() {
    const std::lock_guard lock(interruption_.mutex_);
    interruption_.universe_ = nullptr;
}

}  // namespace qf::luatest
