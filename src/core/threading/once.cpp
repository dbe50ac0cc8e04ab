/*
 * Runs a function once per guard and makes other callers wait until it has finished.
 * QFMessagingOnce_globalMutexDo_imp uses this only to create the lock in its slot; its function
 * then runs on every call, under that lock.
 */
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "base/scope_exit.h"
#include "core/threading/lock_object.h"
#include "quendal/dispatch.h"

namespace qf {
namespace {

// A guard that starts as zero is ready for use, and it only moves forward: 0, 1, 2.
enum GuardState : QFMessagingOnce_Guard { kNotRun, kRunning, kDone };

/// Where callers wait for a function that is running. They are rare enough for all guards to share it.
struct WaitingRoom {
    std::mutex mutex;
    std::condition_variable someGuardIsDone;
};

template <class Function>
void doOnce(QFMessagingOnce_Guard& guard, Function function) {
    const std::atomic_ref<QFMessagingOnce_Guard> state(guard);
    if (state == kDone) return;

    static auto& room = *new WaitingRoom;
    if (QFMessagingOnce_Guard expected = kNotRun; !state.compare_exchange_strong(expected, kRunning)) {
        std::unique_lock lock(room.mutex);
        // The function must not come back with its own guard, or it would wait here for itself.
        room.someGuardIsDone.wait(lock, [&] { return state == kDone; });
        return;
    }
    // Runs on every way out, so a function that throws also counts as done and releases the
    // waiters.
    const ScopeExit markDone([&] {
        // Without the mutex, the change could fall between a waiter's test and its sleep, and the
        // wake-up would be lost.
        const std::lock_guard lock(room.mutex);
        state = kDone;
        room.someGuardIsDone.notify_all();
    });
    function();
}

}  // namespace
}  // namespace qf

void QFMessagingOnce_do(QFMessagingOnce_Guard* once, void* argument, void (*function)(void*)) {
    qf::doOnce(*once, [=] {
        if (function) function(argument);
    });
}

void QFMessagingOnce_globalMutexDo_imp(QFMessagingOnce_Guard* once, const char* /*name*/,
                                       QFMessaging_LockObject** lockSlot, void* argument, void (*function)(void*)) {
    qf::doOnce(*once, [=] { *lockSlot = new QFMessaging_LockObject(qf::Lifetime::processWide); });
    const std::lock_guard lock(**lockSlot);
    function(argument);
}
