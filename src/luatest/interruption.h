// How an analysis gives up on a file that never finishes loading: it stops the Lua code that the file still runs.

#pragma once

#include <hx/kernel.h>

#include <mutex>
#include <vector>

namespace qf::luatest {

/// Lets any thread stop the Lua code of one errand. Once stopped, that code raises before each instruction, so that no
/// protected call can keep a loop going: on the errand's own Lua thread, on each coroutine that it is resuming through
/// the coroutine library, and on each that it resumes later. Code in C runs on until it returns to Lua.
class Interruption {
public:
    /// While it lives, the Lua code that runs on `L` is the errand's. On the universe's thread. The first in a universe
    /// replaces its coroutine library's resume and wrap by ones that count the coroutines that they resume.
    class Scope;

    /// Counts a thread among the errand's, for as long as it runs or resumes another.
    class Running;

    /// From any thread, also before the errand has begun or after it has ended.
    void stop();

private:
    void enter(lua_State* thread);
    void leave();

    std::mutex mutex_;
    std::vector<lua_State*> running_;  ///< innermost last
    bool stopped_ = false;
};

class Interruption::Running {
public:
    Running(Interruption& interruption, lua_State* thread) : interruption_(interruption) {
        interruption_.enter(thread);
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    ~Running() { interruption_.leave(); }

private:
    Interruption& interruption_;
};

class Interruption::Scope {
public:
    Scope(Interruption& interruption, lua_State* L);
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope();

private:
    /// The universe's record of the errand whose code runs there now.
    Interruption*& current_;
    Interruption* const previous_;
    const Running running_;
};

}  // namespace qf::luatest
