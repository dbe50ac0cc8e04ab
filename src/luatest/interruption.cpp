#include "luatest/interruption.h"

#include <new>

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

/// The first call in a universe makes the flag, and hooks the main thread, from which the processor makes its threads.
std::atomic<bool>& flagOf(lua_State* L) {
    if (auto* stopped = lua::registeredPointer<std::atomic<bool>>(L, &flagKey)) return *stopped;
    auto* stopped = new (lua_newuserdata(L, sizeof(std::atomic<bool>))) std::atomic<bool>(false);
    lua::setRegistered(L, &flagKey);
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
