/*
 * Runs tasks on threads that are started under load and end when idle. `dispatch` queues a task
 * and wakes a thread, and `serve` takes tasks oldest first and runs them unlocked. Both call
 * `growToServe`, which compares the waiting tasks with the idle threads. The queue and the counts
 * are touched only under the mutex.
 */
#include "core/threading/task_pool.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>

#include "platform/thread.h"

namespace qf {
namespace {

constexpr std::chrono::seconds kIdleThreadLifetime{5};

class TaskPool {
public:
    /// Takes `task` only when it gives true.
    bool dispatch(Task& task) {
        std::unique_lock lock(mutex_);
        // Counts the new task before it is queued, so that it can still be refused if there is no
        // thread.
        growToServe(tasks_.size() + 1);
        if (threads_ == 0) return false;
        tasks_.push_back(std::move(task));
        lock.unlock();
        taskArrived_.notify_one();
        return true;
    }

private:
    /// Threads start one at a time, each asking for the next: a burst of short tasks is done before it has bred many.
    void growToServe(size_t waitingTasks) {
        if (waitingTasks <= idleThreads_ || threadIsStarting_) return;
        // A true result means that no thread came. A new one blocks on the mutex held here, so
        // `serve` clears the flag only after it is set below.
        if (platform::startThread("QFAsyncTask", [this] { serve(); })) return;
        threadIsStarting_ = true;
        ++threads_;
    }

    void serve() {
        std::unique_lock lock(mutex_);
        threadIsStarting_ = false;
        while (awaitTask(lock)) {
            Task task = std::move(tasks_.front());
            tasks_.pop_front();
            growToServe(tasks_.size());
            lock.unlock();
            std::move(task).run();
            lock.lock();
        }
        --threads_;
    }

    bool awaitTask(std::unique_lock<std::mutex>& lock) {
        ++idleThreads_;
        // The predicate is checked again at the timeout, so a thread does not retire while a task
        // waits.
        const bool found = taskArrived_.wait_for(lock, kIdleThreadLifetime, [this] { return !tasks_.empty(); });
        --idleThreads_;
        return found;
    }

    std::mutex mutex_;
    std::condition_variable taskArrived_;
    std::deque<Task> tasks_;
    size_t threads_ = 0;
    size_t idleThreads_ = 0;
    bool threadIsStarting_ = false;
};

}  // namespace

bool dispatchTask(Task task) {
    static auto& pool = *new TaskPool;
    if (pool.dispatch(task)) return true;
    std::fputs("QFAsyncTask_dispatch failed to create work \r\n", stderr);
    return false;
}

}  // namespace qf

void QFAsyncTask_dispatch(void (*function)(void*), void* argument) {
    qf::dispatchTask([=] { function(argument); });
}
