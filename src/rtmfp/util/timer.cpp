#include "rtmfp/util/timer.h"

#include <algorithm>

namespace qf::rtmfp {

bool Timer::setNextFireTime(Time time) {
    if (cancelled_) return false;
    fireTime_ = time;
    if (list_) {
        const Ref<Timer> self(this);
        list_->removeTimer(*this);
        list_->addTimer(*this);
    }
    return true;
}

bool Timer::setPeriod(int32_t period) {
    if (cancelled_ || period < 0) return false;
    period_ = static_cast<Duration>(period);
    return true;
}

void Timer::cancel() {
    const Ref<Timer> self(this);
    cancelled_ = true;
    unschedule();
    if (!firing_) callback_ = nullptr;
}

void Timer::unschedule() {
    const Ref<Timer> self(this);
    if (TimerList* list = std::exchange(list_, nullptr)) list->removeTimer(*this);
}

void Timer::fire(Time now) {
    rescheduled_ = false;
    firing_ = true;
    if (callback_) callback_(*this, now);
    firing_ = false;

    if (cancelled_) callback_ = nullptr;
    if (!list_ || rescheduled_) return;
    if (period_ == 0) {
        list_ = nullptr;
        return;
    }
    fireTime_ += ((now - fireTime_) / period_ + 1) * period_;
    list_->addTimer(*this);
}

bool TimerList::schedule(Timer& timer, Duration delay) {
    if (timer.cancelled_ || (timer.list_ && timer.list_ != this)) return false;
    const Time fireTime = getCurrentTime() + delay;
    if (timer.list_) return timer.setNextFireTime(fireTime);
    timer.fireTime_ = fireTime;
    addTimer(timer);
    return true;
}

bool TimerList::scheduleWithPeriod(Timer& timer, Duration delay, int32_t period) {
    return timer.setPeriod(period) && schedule(timer, delay);
}

Ref<Timer> TimerList::scheduleCallbackTimer(Duration delay, int32_t period, Timer::Callback callback) {
    auto timer = makeRef<Timer>(std::move(callback));
    return scheduleWithPeriod(*timer, delay, period) ? timer : nullptr;
}

Duration TimerList::timeUntilNextTimer() {
    const Timer* first = firstTimer();
    if (!first) return kLongestSleep;
    const Time now = getCurrentTime();
    return first->isDue(now) ? 0 : std::min(first->fireTime() - now, kLongestSleep);
}

size_t TimerList::fireDueTimers() {
    const Time now = getCurrentTime();
    size_t fired = 0;
    for (; !timers_.empty() && firstTimer()->isDue(now); ++fired) {
        const Ref<Timer> timer = std::move(timers_.extract(timers_.begin()).mapped());
        timer->fire(now);
    }
    return fired;
}

void TimerList::cancelAll() {
    while (!timers_.empty()) timers_.begin()->second->cancel();
}

void TimerList::addTimer(Timer& timer) {
    const Time now = getCurrentTime();
    unwrappedReading_ += now - std::exchange(lastReading_, now);
    timer.position_ = {unwrappedReading_ + static_cast<int32_t>(timer.fireTime_ - now), ++scheduledCount_};
    timer.list_ = this;
    timer.rescheduled_ = true;
    timers_.emplace(timer.position_, Ref<Timer>(&timer));
    onTimersChanged();
}

}  // namespace qf::rtmfp
