#include "luatest/interruption.h"

#include <chrono>

#include "core/lua/binding/call.h"
#include "core/processor/lua_processor.h"

namespace qf::luatest {
namespace {

constexpr const char* kStopped = "the file was given up before it had finished";

/// Between two hookings of the running thread of a stopped universe, which its own Lua code may keep unhooking.
constexpr std::chrono::milliseconds kRehookInterval{10};

/// The hook of every thread of a stopped universe. Should the file's own `debug.sethook` take it off the thread that
/// runs, the interruption puts it back.
void raiseStopped(lua_State* L, lua_Debug*) {
    lua_sethook(L, raiseStopped, LUA_MASKCOUNT, 1);
    lua::raise(L, kStopped);
}

}  // namespace

Interruption::~Interruption() {
    {
        const std::lock_guard lock(mutex_);
        ended_ = true;
    }
    over_.notify_all();
    if (keeper_.joinable()) keeper_.join();
}

void Interruption::stop() {
    const std::lock_guard lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
    if (universe_) stopUniverse();
    keeper_ = std::thread([this] { keepStopping(); });
}

void Interruption::keepStopping() {
    std::unique_lock lock(mutex_);
    while (!over_.wait_for(lock, kRehookInterval, [this] { return ended_; })) {
        if (universe_) stopUniverse();
    }
}

/// Under the mutex, while the universe is attached. Its main thread lives as long as it does, and a thread that
/// Lua makes takes the hook of the one it is made from.
void Interruption::stopUniverse() {
    universe_->hookEveryInstruction(raiseStopped);
    if (mainThread_) lua_sethook(mainThread_, raiseStopped, LUA_MASKCOUNT, 1);
}

Interruption::Scope::Scope(Interruption& interruption, lua_State* L)
    : interruption_(interruption), watched_(lua::ThreadWatch::of(L), L) {
    const LuaProcessor* processor = LuaProcessor::of(L);
    const std::lock_guard lock(interruption_.mutex_);
    interruption_.universe_ = &watched_.watch();
    interruption_.mainThread_ = processor ? processor->mainThread() : nullptr;
    if (interruption_.stopped_) interruption_.stopUniverse();
}

Interruption::Scope::~Scope() {
    {
        const std::lock_guard lock(interruption_.mutex_);
        interruption_.universe_ = nullptr;
        interruption_.mainThread_ = nullptr;
        interruption_.ended_ = true;
    }
    interruption_.over_.notify_all();
}

}  // namespace qf::luatest
