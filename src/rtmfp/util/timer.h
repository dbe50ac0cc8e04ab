#pragma once

#include <functional>
#include <map>

#include "rtmfp/util/object.h"

namespace qf::rtmfp {

/// A reading of a millisecond clock that wraps around. Compare two with `timeIsBefore`, or subtract them.
using Time = uint32_t;
/// Milliseconds. A delay or period stays below 2^31.
using Duration = uint32_t;

constexpr bool timeIsBefore(Time a, Time b) {
    return static_cast<int32_t>(a - b) < 0;
}

class TimerList;

/// A callback that a `TimerList` runs once, or again after each period.
class Timer final : public Object {
public:
    using Callback = std::function<void(Timer&, Time now)>;

    explicit Timer(Callback callback) : callback_(std::move(callback)) {}

    Time fireTime() const { return fireTime_; }
    bool isDue(Time now) const { return !timeIsBefore(now, fireTime_); }
    bool isCancelled() const { return cancelled_; }
    /// True while it waits, and while it fires.
    bool isScheduled() const { return list_ != nullptr; }

    /// Moves a scheduled timer; from its own callback this takes the place of the period. A timer that is not scheduled
    /// stays so.
    bool setNextFireTime(Time time);
    /// 0 means once.
    bool setPeriod(int32_t period);

    /// Ends the timer for good, and lets go of whatever the callback holds.
    void cancel();
    /// Takes the timer off its list; it can be scheduled again.
    void unschedule();

private:
    friend class TimerList;
    /// The fire time on a clock that does not wrap, then the order of scheduling.
    using Position = std::pair<int64_t, uint64_t>;

    void fire(Time now);

    Callback callback_;
    TimerList* list_ = nullptr;
    Position position_;
    Time fireTime_ = 0;
    Duration period_ = 0;
    bool cancelled_ = false;
    bool firing_ = false;
    bool rescheduled_ = false;
};

/// Holds scheduled timers in the order of their fire times; ties fire in the order of scheduling.
class TimerList {
public:
    static constexpr Duration kLongestSleep = 5000;

    TimerList() = default;
    TimerList(const TimerList&) = delete;
    TimerList& operator=(const TimerList&) = delete;
    virtual ~TimerList() { cancelAll(); }

    virtual Time getCurrentTime() = 0;

    /// Refuses a cancelled timer and one that another list holds.
    bool schedule(Timer& timer, Duration delay);
    bool scheduleWithPeriod(Timer& timer, Duration delay, int32_t period);
    /// The list keeps the timer until it is done or cancelled. A negative period gives none.
    Ref<Timer> scheduleCallbackTimer(Duration delay, int32_t period, Timer::Callback callback);

    const Timer* firstTimer() const { return timers_.empty() ? nullptr : timers_.begin()->second.get(); }
    /// At most `kLongestSleep`.
    Duration timeUntilNextTimer();
    /// Timers that become due on the way fire too. Missed periods are not made up for.
    size_t fireDueTimers();
    void cancelAll();

protected:
    /// A timer was added or moved.
    virtual void onTimersChanged() {}

private:
    friend class Timer;

    void addTimer(Timer& timer);
    void removeTimer(Timer& timer) { timers_.erase(timer.position_); }

    std::map<Timer::Position, Ref<Timer>> timers_;
    Time lastReading_ = 0;
    int64_t unwrappedReading_ = 0;
    uint64_t scheduledCount_ = 0;
};

/// Cancels its timer when it is replaced or destroyed, so the callback need not hold the owner.
class ScopedTimer {
public:
    ScopedTimer() = default;
    ScopedTimer(Ref<Timer> timer) : timer_(std::move(timer)) {}
    ScopedTimer(ScopedTimer&&) noexcept = default;
    ScopedTimer& operator=(ScopedTimer other) noexcept {
        std::swap(timer_, other.timer_);
        return *this;
    }
    ~ScopedTimer() { cancel(); }

    bool isRunning() const { return timer_ && timer_->isScheduled(); }
    Timer* operator->() const { return timer_.get(); }

    void cancel() {
        if (const Ref<Timer> timer = std::move(timer_)) timer->cancel();
    }

private:
    Ref<Timer> timer_;
};

}  // namespace qf::rtmfp
