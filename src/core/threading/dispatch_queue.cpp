/*
 * Runs tasks on a thread that belongs to the queue. The queue object is only a handle: the thread
 * owns the RunLoop, the async methods post into it, and destroying the queue closes it. syncDo is
 * asyncDo plus a wait on the caller's stack.
 */
#include "core/threading/dispatch_queue.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "base/assertion.h"
#include "core/threading/run_loop.h"
#include "platform/clock.h"
#include "platform/thread.h"

using namespace qf;

namespace {

std::chrono::nanoseconds timerDelay(double seconds) {
    constexpr double kDefaultSeconds = 0.01;
    // A century is as good as never, and still fits the clock's count of nanoseconds.
    constexpr double kLongestSeconds = 100 * 365.25 * 24 * 3600;
    // Zero, negative numbers and NaN all fail the comparison and get 0.01 seconds, which is
    // 10,000,000 ns.
    const std::chrono::duration<double> delay(seconds > 0 ? std::min(seconds, kLongestSeconds) : kDefaultSeconds);
    // Rounds up, so that a tiny delay such as 1e-10 seconds becomes 1 ns and not 0.
    return std::chrono::ceil<std::chrono::nanoseconds>(delay);
}

}  // namespace

Ref<DispatchQueue> DispatchQueue::create(std::string_view name, Lifetime lifetime) {
    const auto loop = std::make_shared<RunLoop>();
    // The thread's function holds its own share of the loop, which keeps it alive after this one
    // is gone. A true result means the thread did not start.
    if (platform::startThread(name, [loop] { loop->run(); })) return nullptr;
    return adoptRef(new DispatchQueue(*loop, lifetime));
}

DispatchQueue& DispatchQueue::createProcessWide(std::string_view name) {
    // The leaked reference is never given back, so balanced retains and releases cannot destroy
    // the queue.
    DispatchQueue* queue = create(name, Lifetime::processWide).leak();
    if (!queue) failedAssertion(__FILE__, __LINE__, "queue");
    return *queue;
}

QFMessagingImpDispatch_Queue::~QFMessagingImpDispatch_Queue() {
    loop_.close();
}

void DispatchQueue::asyncDo(Task task) {
    loop_.post(std::move(task));
}

void DispatchQueue::syncDo(Task task) {
    std::mutex mutex;
    std::condition_variable finished;
    bool hasRun = false;
    asyncDo([&] {
        std::move(task).run();
        const std::lock_guard lock(mutex);
        hasRun = true;
        // Notified under the lock: otherwise the waiter could see hasRun, return and destroy the
        // condition variable while it is still being used here.
        finished.notify_one();
    });
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return hasRun; });
}

void DispatchQueue::asyncDoAfterDelay(double seconds, Task task) {
    loop_.postAt(platform::monotonicTime() + timerDelay(seconds), std::move(task));
}

DispatchQueue* QFMessagingImpDispatch_Queue_create(const char* name) {
    return DispatchQueue::create(name ? name : "").leak();
}

DispatchQueue* QFMessagingImpDispatch_Queue_retain(DispatchQueue* queue) {
    return Ref(queue).leak();
}

void QFMessagingImpDispatch_Queue_release(DispatchQueue* queue) {
    adoptRef(queue).reset();
}

void QFMessagingImpDispatch_Queue_asyncDo(DispatchQueue* queue, void* argument, void (*function)(void*)) {
    // The argument must stay valid until the function has run; the queue does not free it.
    if (queue) queue->asyncDo([=] { function(argument); });
}
