#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "core/threading/spin.h"
#include "core/threading/task.h"

namespace qf {

/// What the thread of a dispatch queue does: it runs posted tasks in order, and the timers that are due between them.
class RunLoop {
public:
    /// A reading of `platform::monotonicTime`.
    using Time = std::chrono::nanoseconds;

    /// Any thread; takes no lock unless the loop sleeps. The loop is not touched once the task can run, so the task may
    /// be what ends it.
    void post(Task task);

    /// Any thread.
    void postAt(Time due, Task task);

    /// Lets `run` return when all that was posted before, timers too, has run. Nothing may be posted afterwards.
    void close();

    void run();

private:
    static constexpr Time kNever = Time::max();

    Job* takePosted();
    void runDueTimers();
    void awaitWork();
    void sleep();

    /// The jobs posted and not yet taken, newest first; or the mark that the loop sleeps and must be woken.
    alignas(kCacheLineBytes) std::atomic<Job*> posted_{nullptr};

    alignas(kCacheLineBytes) std::atomic<Time> nextDue_{kNever};

    // Only the loop's thread touches these.
    AdaptiveSpin spin_;
    bool closing_ = false;

    std::mutex mutex_;  ///< Guards what follows.
    std::multimap<Time, Task> timers_;
    std::condition_variable wakeUp_;
    bool woken_ = false;
};

}  // namespace qf
