/*
 * Sizes a session's congestion window and tracks whether time-critical traffic is recent. Progress
 * grows the window, while a loss or timeout cuts it and sets the threshold that picks the next
 * growth rule. Each time-critical window raises a shared counter when it opens and lowers it when
 * it closes.
 */
#include "rtmfp/core/congestion.h"

#include <algorithm>

#include "rtmfp/core/instance.h"

namespace qf::rtmfp {
namespace {

constexpr uint32_t kSizeAfterTimeout = 1024;
constexpr uint32_t kLargestIncrease = 1500;
/// Above this many bytes in flight, an aggressive session gives up only an eighth on a loss.
constexpr uint32_t kLargeFlight = 67'200;

}  // namespace

void CongestionWindow::onProgress(uint32_t before, uint32_t after, Temper temper) {
    // Only a window that was full grows. The floor lifts a window left at 1024 by a timeout to at
    // least 3072 in one step.
    if (before >= size_) {
        const uint32_t acknowledged = before > after ? before - after : 0;
        size_ = std::max(size_ + std::min(increaseFor(acknowledged, temper), kLargestIncrease), kInitialSize);
    } else if (size_ > before + kInitialSize && temper != Temper::aggressive) {
        // A window that is not used wears away.
        --size_;
    }
}

uint32_t CongestionWindow::increaseFor(uint32_t acknowledged, Temper temper) {
    if (size_ < slowStartThreshold_) {
        if (temper == Temper::aggressive) return acknowledged;
        if (temper == Temper::timeCritical) return acknowledged / 4 + 1;
    }
    // A yielding session grows this way even below the threshold. At size 32000 a step is 2000
    // bytes, so 3000 acknowledged give one step and leave 1000 in the accumulator.
    const uint32_t step = std::clamp<uint32_t>(size_ / 16, 64, temper == Temper::timeCritical ? 2400 : 4800);
    accumulator_ += acknowledged;
    const uint32_t steps = accumulator_ / step;
    accumulator_ %= step;
    return steps * (temper == Temper::aggressive ? 48 : 24);
}

void CongestionWindow::onLoss(uint32_t inFlight, Temper temper) {
    const bool gently = temper == Temper::timeCritical || (temper == Temper::aggressive && inFlight > kLargeFlight);
    // For an aggressive session, 64000 bytes in flight become 32000, but 80000 become 70000.
    const auto reduced = static_cast<uint32_t>(uint64_t{inFlight} * (gently ? 7 : 4) / 8);
    size_ = slowStartThreshold_ = std::max(reduced, kInitialSize);
    accumulator_ = 0;
}

void CongestionWindow::onTimeout(bool dataWasInFlight) {
    slowStartThreshold_ = std::max(static_cast<uint32_t>(uint64_t{size_} * 3 / 4), slowStartThreshold_);
    size_ = dataWasInFlight ? kSizeAfterTimeout : kInitialSize;
    accumulator_ = 0;
}

void TimeCriticalWindow::mark(Time now) {
    lastMark_ = now;
    if (isOpen()) return;
    ++openWindows_;
    timer_ = instance_.scheduleCallbackTimer(kLength, 0, [this](Timer& timer, Time firedAt) {
        // Later marks only move lastMark_. With marks at 0 and 500, the timer fires at 800 and is
        // put off to 1300.
        if (timeIsBefore(firedAt, lastMark_ + kLength)) {
            timer.setNextFireTime(lastMark_ + kLength);
        } else {
            close();
        }
    });
}

void TimeCriticalWindow::close() {
    if (isOpen()) --openWindows_;
    timer_.cancel();
}

}  // namespace qf::rtmfp
