// How an analysis gives up on a file that never finishes loading: it stops the Lua code of the file's universe.

#pragma once

#include <hx/kernel.h>

#include <atomic>
#include <mutex>

namespace qf::luatest {

/// Lets the thread that waits for an errand stop the Lua code of the errand's universe, for good. Such a universe has
/// a count hook on its main thread and on the thread of each errand; Lua copies a thread's hook into each coroutine
/// that it makes, so every thread there looks at the universe's stop flag every so many instructions. Lua counts the
/// instructions of a hooked thread one by one, which a tight loop feels by a few per cent; the top level of a test file
/// runs too briefly for that to show. Once a thread sees the flag set, it raises, and from then on before each
/// instruction, so that no protected call can keep a loop going. A stopped thread passes that on to the coroutines it
/// makes, and a coroutine made earlier stops as soon as it sees the flag, whoever resumes it and whenever.
///
/// What runs while Lua holds its hooks back runs on: code in C, a debug hook, a `__gc` metamethod, and the handler of
/// an `xpcall`, which the stopping error calls from within the hook. A file that sets its own hook on a thread replaces
/// this one there; the next errand hooks its own thread again, but a coroutine that such a file made keeps the file's
/// hook for as long as the universe lives.
///
/// The universe's `debug.gethook` and `debug.sethook` do not see this hook, so that a file may save the hook it finds,
/// set its own and put back the saved one: to them, a thread that carries this hook has none, and a thread that
/// `debug.sethook` leaves without a hook gets this one back.
class Interruption {
public:
    /// While it lives, the errand that runs on `L` can be stopped. On the universe's thread.
    class Scope;

    /// From any thread, also before the errand has begun or after it has ended. Only sets an atomic flag.
    void stop();

private:
    std::mutex mutex_;
    std::atomic<bool>* universe_ = nullptr;  ///< the stop flag of the universe, while the errand runs there
    bool stopped_ = false;
};

class Interruption::Scope {
public:
    Scope(Interruption& interruption, lua_State* L);
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope();

private:
    Interruption& interruption_;
};

}  // namespace qf::luatest
