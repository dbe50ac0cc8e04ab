/*
 * Feeds one thread from three sources: actions posted by other threads or its own, timers, and
 * idle actions. Each round of `run` takes a batch from `nextActions`: the posted ones, then the
 * timers that are due, or a single idle action if there are neither. The mutex guards the posted
 * queue; timers and idle actions belong to the loop's thread.
 */
#include "main_loop.h"

#include <algorithm>
#include <utility>

#include "protected_call.h"

namespace qfhost {

MainLoop& MainLoop::shared() {
    static auto& loop = *new MainLoop;
    return loop;
}

void MainLoop::run(lua_State* L, Action first) {
    // From here on `endProcess` hands its work to this loop instead of finishing at once.
    open_ = true;
    post(std::move(first));
    for (;;) {
        for (const Action& action : nextActions()) runProtected(L, [&] { action(L); });
    }
}

void MainLoop::post(Action action) {
    const std::lock_guard lock(mutex_);
    posted_.push_back(std::move(action));
    arrival_.notify_one();
}

void MainLoop::afterDelay(double seconds, Action action) {
    // About thirty years: far enough for "never", and within what the clock can count.
    constexpr double kLongestDelay = 1e9;
    // Negative numbers and NaN both fail the comparison and become 0.
    const std::chrono::duration<double> delay(seconds > 0 ? std::min(seconds, kLongestDelay) : 0);
    // Rounded up, so that a timer cannot fire early.
    timers_.emplace(Clock::now() + std::chrono::ceil<Clock::duration>(delay), std::move(action));
}

void MainLoop::onIdle(Action action) {
    idle_.push_back(std::move(action));
}

std::vector<MainLoop::Action> MainLoop::nextActions() {
    std::unique_lock lock(mutex_);
    const auto hasArrivals = [this] { return !posted_.empty(); };
    // With an idle action at hand there is no wait at all.
    if (idle_.empty() && timers_.empty()) {
        arrival_.wait(lock, hasArrivals);
    } else if (idle_.empty()) {
        arrival_.wait_until(lock, timers_.begin()->first, hasArrivals);
    }
    // Takes the whole queue at once. What the batch itself posts waits for the next round, so
    // timers get their turn.
    std::vector<Action> actions = std::exchange(posted_, {});
    lock.unlock();

    // Timers due exactly now are included: with timers at 10, 20 and 30 and the clock at 20, the
    // first two run.
    const auto notYetDue = timers_.upper_bound(Clock::now());
    for (auto timer = timers_.begin(); timer != notYetDue; timer = timers_.erase(timer)) {
        actions.push_back(std::move(timer->second));
    }
    if (actions.empty() && !idle_.empty()) {
        actions.push_back(std::move(idle_.front()));
        idle_.pop_front();
    }
    return actions;
}

}  // namespace qfhost
