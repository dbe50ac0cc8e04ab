#pragma once

#include <hx/base.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace qfhost {

/// The loop of the host's main thread, on which all code of the main universe runs.
class MainLoop {
public:
    /// Runs protected: an error is reported and the loop goes on.
    using Action = std::function<void(lua_State*)>;

    static MainLoop& shared();

    /// Runs `first`, and then whatever arrives, for the rest of the process's life.
    [[noreturn]] void run(lua_State* L, Action first);
    bool isOpen() const { return open_; }

    /// Any thread. Actions run in the order of their posting.
    void post(Action action);

    // For the main thread alone.
    void afterDelay(double seconds, Action action);
    void onIdle(Action action);

private:
    using Clock = std::chrono::steady_clock;

    /// Waits until there is something to do.
    std::vector<Action> nextActions();

    std::atomic<bool> open_{false};
    std::mutex mutex_;
    std::condition_variable arrival_;
    std::vector<Action> posted_;

    std::multimap<Clock::time_point, Action> timers_;
    std::deque<Action> idle_;
};

}  // namespace qfhost
