/*
 * Runs descriptor callbacks and timers in passes. Each pass waits until a descriptor is ready or
 * the next timer is due, then runs the ready callbacks and after them the due timers. It works
 * from a snapshot of the registrations, so callbacks may change them meanwhile.
 */
#include "rtmfp/util/run_loop.h"

#include "platform/clock.h"

namespace qf::rtmfp {

Time IRunLoop::getCurrentTime() {
    if (frozenTime_) return *frozenTime_;
    return static_cast<Time>(std::chrono::duration_cast<std::chrono::milliseconds>(platform::monotonicTime()).count());
}

bool SelectRunLoop::registerDescriptor(int descriptor, Readiness condition, Callback callback) {
    if (descriptor < 0 || !callback) return false;
    unregisterDescriptor(descriptor, condition);
    items_[{condition, descriptor}] = makeRef<RunLoopItem>(std::move(callback));
    return true;
}

bool SelectRunLoop::unregisterDescriptor(int descriptor, Readiness condition) {
    const auto entry = items_.extract({condition, descriptor});
    // A pass in progress may still hold this item in its snapshot; the mark keeps its callback
    // from running.
    if (entry) entry.mapped()->cancelled = true;
    return !entry.empty();
}

void SelectRunLoop::run(int32_t limit) {
    stopped_ = false;
    runUnlessStopped(limit);
}

void SelectRunLoop::runUnlessStopped(int32_t limit) {
    ScopedTimer limitTimer;
    if (limit > 0)
        limitTimer = scheduleCallbackTimer(static_cast<Duration>(limit), 0, [this](Timer&, Time) { stop(); });
    while (!stopped_ && makePass() && limit != 0) continue;
    unfreezeTime();
}

bool SelectRunLoop::makePass() {
    watches_.clear();
    for (const auto& [key, item] : items_) {
        watches_.push_back({.descriptor = key.second, .wanted = key.first});
        watchedItems_.push_back(item);
    }

    // `freezeTime` reads through `getCurrentTime`, so without this reset it would freeze the old
    // reading again.
    unfreezeTime();
    const auto ready = platform::waitForDescriptors(watches_, std::chrono::milliseconds(timeUntilNextTimer()));
    freezeTime();

    for (size_t i = 0; ready && i < watches_.size() && !stopped_; ++i) {
        if (watches_[i].ready && !watchedItems_[i]->cancelled) watchedItems_[i]->callback();
    }
    watchedItems_.clear();
    // `stop` in a descriptor callback also holds back the timers of this pass.
    if (ready && !stopped_) fireDueTimers();
    return static_cast<bool>(ready);
}

}  // namespace qf::rtmfp
