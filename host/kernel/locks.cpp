#include "hx/locks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

struct HxMutex : std::mutex {};

struct HxConditionLock {
    HxMutex& mutex;
    std::condition_variable_any condition{};
};

HxMutex* HxMutex_new(int) {
    return new HxMutex;
}

void HxMutex_lock(HxMutex* mutex) {
    mutex->lock();
}

void HxMutex_unlock(HxMutex* mutex) {
    mutex->unlock();
}

void HxMutex_delete(HxMutex* mutex) {
    delete mutex;
}

HxConditionLock* HxConditionLock_new(HxMutex* mutex) {
    return new HxConditionLock{*mutex};
}

int HxConditionLock_wait(HxConditionLock* condition, double seconds) {
    constexpr double kLongestWait = 1e9;  // a longer one overflows the clock
    if (seconds == 0) {
        condition->condition.wait(condition->mutex);
        return 0;
    }
    const std::chrono::duration<double> limit(seconds > 0 ? std::min(seconds, kLongestWait) : 0);
    return condition->condition.wait_for(condition->mutex, limit) == std::cv_status::timeout;
}

void HxConditionLock_signal(HxConditionLock* condition) {
    condition->condition.notify_one();
}

void HxConditionLock_delete(HxConditionLock* condition) {
    delete condition;
}

void HxThreadUtils_doOnce(HxOnceFlag* flag, void (*function)()) {
    enum : HxOnceFlag { notRun, running, done };
    const std::atomic_ref<HxOnceFlag> state(*flag);
    for (HxOnceFlag seen = notRun; !state.compare_exchange_strong(seen, running); seen = notRun) {
        if (seen == done) return;
        state.wait(running);
    }

    struct Publish {
        const std::atomic_ref<HxOnceFlag>& state;
        HxOnceFlag outcome = notRun;
        ~Publish() {
            state.store(outcome);
            state.notify_all();
        }
    } publish{state};
    function();
    publish.outcome = done;
}
