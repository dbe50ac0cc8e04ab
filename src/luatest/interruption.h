// How an analysis gives up on a file that never finishes loading: it stops the Lua code of the file's universe.

#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/lua/thread_watch.h"

namespace qf::luatest {

/// Lets the thread that waits for an errand stop the Lua code of the errand's universe, for good. Until then the
/// universe's threads carry no hook of ours, so that its debug library works as Lua's does: the universe is watched
/// (`lua::ThreadWatch`), and stopping it hooks the thread that runs, which raises before its next instruction and so
/// before each instruction from then on. Each other thread of the universe does the same as soon as it runs: the one
/// that the error comes back to, a coroutine resumed later by anyone and whenever, a new one, the thread of a native
/// callback and one that the processor makes later. So no protected call can keep a loop going, whatever the loop's
/// shape, and a call in C stops its thread as soon as it returns; a hook that the file sets of its own is replaced.
///
/// What runs while Lua holds its hooks back runs on: code in C that never returns, a debug hook, a `__gc`
/// metamethod, and the handler of an `xpcall`, which the stopping error calls from within the hook.
class Interruption {
public:
    /// While it lives, the errand that runs on `L` can be stopped. On the universe's thread.
    class Scope;

    Interruption() = default;
    Interruption(const Interruption&) = delete;
    Interruption& operator=(const Interruption&) = delete;
    /// Not on the universe's thread while the errand runs.
    ~Interruption();

    /// From any thread, also before the errand has begun or after it has ended. Until the errand ends, the thread that
    /// runs is hooked again every so often, since the file's own `debug.sethook` may have taken the hook off it.
    void stop();

private:
    void stopUniverse();
    void keepStopping();

    std::mutex mutex_;
    std::condition_variable over_;
    lua::ThreadWatch* universe_ = nullptr;  ///< the watch of the universe, while the errand runs there
    lua_State* mainThread_ = nullptr;       ///< the thread from which its processor makes new ones, meanwhile
    bool stopped_ = false;
    bool ended_ = false;  ///< the errand has ended, or the interruption is going
    std::thread keeper_;  ///< hooks the running thread again, once stopped
};

class Interruption::Scope {
public:
    Scope(Interruption& interruption, lua_State* L);
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope();

private:
    Interruption& interruption_;
    lua::ThreadWatch::Scope watched_;
};

}  // namespace qf::luatest
