#include "core/threading/run_loop.h"

#include <utility>

#include "platform/clock.h"

namespace qf {
namespace {

/// Long enough for a peer to answer a small request, so that a conversation needs no wake-ups.
constexpr std::chrono::microseconds kSpinLimit{50};

Job* sleepingMark() {
    static constinit char mark = 0;
    return static_cast<Job*>(static_cast<void*>(&mark));
}

}  // namespace

void RunLoop::post(Task task) {
    Job* job = task.leak();
    Job* previous = nullptr;
    do {
        job->next = previous == sleepingMark() ? nullptr : previous;
    } while (!posted_.compare_exchange_weak(previous, job, std::memory_order_acq_rel, std::memory_order_relaxed));

    if (previous == sleepingMark()) {
        const std::lock_guard lock(mutex_);
        woken_ = true;
        wakeUp_.notify_one();
    }
}

void RunLoop::postAt(Time due, Task task) {
    const std::lock_guard lock(mutex_);
    timers_.emplace(due, std::move(task));
    if (due < nextDue_.load()) {
        nextDue_ = due;
        wakeUp_.notify_one();
    }
}

void RunLoop::close() {
    post([this] { closing_ = true; });
}

void RunLoop::run() {
    while (!closing_ || nextDue_.load() != kNever) {
        awaitWork();
        runDueTimers();
        for (Job* job = takePosted(); job;) {
            Task(std::exchange(job, job->next)).run();
            runDueTimers();
        }
    }
}

/// The posted jobs, oldest first.
Job* RunLoop::takePosted() {
    Job* oldestFirst = nullptr;
    for (Job* job = posted_.exchange(nullptr, std::memory_order_acquire); job;) {
        Job* older = std::exchange(job->next, oldestFirst);
        oldestFirst = std::exchange(job, older);
    }
    return oldestFirst;
}

void RunLoop::runDueTimers() {
    if (nextDue_.load() == kNever) return;

    // The clock is read once, so that timers which set themselves again cannot keep the posted tasks waiting.
    const Time now = platform::monotonicTime();
    while (nextDue_.load() <= now) {
        std::unique_lock lock(mutex_);
        auto timer = timers_.extract(timers_.begin());
        nextDue_ = timers_.empty() ? kNever : timers_.begin()->first;
        lock.unlock();
        std::move(timer.mapped()).run();
    }
}

void RunLoop::awaitWork() {
    if (!spin_.until(kSpinLimit, [this] { return posted_.load(std::memory_order_relaxed) != nullptr; })) sleep();
}

void RunLoop::sleep() {
    std::unique_lock lock(mutex_);
    if (Job* nothing = nullptr; !posted_.compare_exchange_strong(nothing, sleepingMark())) return;

    while (!woken_) {
        const Time due = nextDue_;
        const Time now = platform::monotonicTime();
        if (due == kNever) {
            wakeUp_.wait(lock);
        } else if (due > now) {
            wakeUp_.wait_for(lock, due - now);
        } else if (Job* mark = sleepingMark(); posted_.compare_exchange_strong(mark, nullptr)) {
            return;
        } else {
            // A poster has taken the mark and is about to wake the loop, which must still be here for that.
            wakeUp_.wait(lock);
        }
    }
    woken_ = false;
}

}  // namespace qf
