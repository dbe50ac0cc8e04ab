/*
 * Keeps the outcome of one call and lets one thread wait for it while another reports. Reports
 * take the mutex and go through `update`, or through `signal` when the waiting thread must wake;
 * both drop whatever comes once `ended_` is set. `awaitCall` waits for the function itself and
 * `await` for work queued after it, and either can seal the phase through `timeOut`.
 */
#include "luatest/phase.h"

#include <algorithm>
#include <chrono>

#include "base/numbers.h"

namespace qf::luatest {
namespace {

using Clock = std::chrono::steady_clock;

// Rounds up to a tick of the clock, so that the deadline is not earlier than asked.
Clock::time_point after(Clock::time_point start, double seconds) {
    constexpr double kLongest = 1e9;  // the clock's arithmetic must not overflow
    return start + std::chrono::ceil<Clock::duration>(std::chrono::duration<double>(std::min(seconds, kLongest)));
}

// The ending needs text before it: "a.lua:3: Expected failure" passes, a bare ": Expected failure"
// does not.
bool isExpectedFailure(std::string_view error) {
    constexpr std::string_view kEnding = ": Expected failure";
    return error.size() > kEnding.size() && error.ends_with(kEnding);
}

}  // namespace

std::string Phase::failureMessage() const {
    const std::lock_guard lock(mutex_);
    return failureMessage_;
}

std::string Phase::logText() const {
    const std::lock_guard lock(mutex_);
    return logText_;
}

template <class Change>
void Phase::update(Change change) {
    const std::lock_guard lock(mutex_);
    if (!ended_) change();
}

template <class Change>
void Phase::signal(Change change) {
    const std::lock_guard lock(mutex_);
    if (ended_) return;
    change();
    // The count lets `awaitCall` notice a signal that came while it was not waiting.
    ++signals_;
    signalled_.notify_all();
}

void Phase::log(std::string_view line) {
    update([&] { logText_.append(line) += '\n'; });
}

void Phase::fail(std::string message) {
    update([&] { failureMessage_ = std::move(message); });
}

void Phase::expectFailure() {
    update([&] { expectsFailure_ = true; });
}

void Phase::waitForTestToFinish(double seconds) {
    // Zero, a negative number and NaN all mean that no more time is asked for.
    update([&] { extraWait_ = seconds > 0 ? seconds : 0; });
}

void Phase::report() {
    signal([&] { reported_ = true; });
}

void Phase::functionReturned() {
    update([&] {
        if (expectsFailure_) failureMessage_ = "Expected failure but did not receive it";
    });
}

void Phase::functionRaised(std::string error) {
    update([&] {
        reported_ = true;
        if (expectsFailure_ && isExpectedFailure(error)) return;
        // An empty message would read as success, so it gets a text.
        failureMessage_ = error.empty() ? kFailureWithoutDetails : std::move(error);
    });
}

void Phase::callEnded() {
    signal([&] { callEnded_ = true; });
}

bool Phase::awaitCall(double timeout) {
    std::unique_lock lock(mutex_);
    double limit = timeout;
    double elapsed = 0;
    bool extended = false;
    const auto lookAgain = [&] {
        if (extraWait_ > 0) {
            limit = extraWait_;
            extended = true;
        }
    };
    // The wait begins as if the function had not started yet, however far it has got: a signal that came before is
    // seen at once, and time asked for counts from the next look.
    uint64_t seen = 0;
    // With a time-out of 30 and 50 asked for, the end of the call wakes the loop, which then waits
    // 50 from that moment for the report. Had the 30 run out first, only 20 would be left.
    for (bool first = true;; first = false) {
        if (!first && (!extended || (reported_ && callEnded_))) return true;
        if (limit - elapsed <= 0) return true;
        if (signalled_.wait_until(lock, after(Clock::now(), limit - elapsed), [&] { return signals_ != seen; })) {
            seen = signals_;
            lookAgain();
            continue;
        }
        elapsed = limit;
        lookAgain();
        if (limit - elapsed <= 0) {
            timeOut(elapsed);
            return false;
        }
    }
}

bool Phase::await(const std::future<bool>& work, double seconds) {
    const Clock::time_point start = Clock::now();
    while (work.wait_until(after(start, seconds)) == std::future_status::timeout) {
        const std::lock_guard lock(mutex_);
        // The deadline moves but still counts from `start`: with 30 given and 45 asked for, the
        // wait ends 45 seconds after it began.
        if (extraWait_ <= seconds) {
            timeOut(seconds);
            return false;
        }
        seconds = extraWait_;
    }
    return true;
}

// Needs `mutex_` held by the caller. An earlier failure message is kept, since it says more than
// the time-out.
void Phase::timeOut(double seconds) {
    ended_ = true;
    if (!failureMessage_.empty()) return;
    failureMessage_ = "Test execution has timed out after " + std::to_string(saturateTo<int>(seconds)) + " seconds.";
}

void Phase::end() {
    update([&] { ended_ = true; });
}

}  // namespace qf::luatest
