#pragma once

#include "rtmfp/core/types.h"

namespace qf::rtmfp {

/// How boldly a session may compete for the path.
enum class Temper {
    aggressive,
    /// Time-critical traffic of others shares the path.
    yielding,
    /// The session itself sends time-critical data, which wants a steady rate.
    timeCritical,
};

/// How many bytes a session may have in flight.
class CongestionWindow {
public:
    uint32_t size() const { return size_; }

    /// A packet acknowledged data and showed no loss. `before` and `after` are the bytes in flight around it.
    void onProgress(uint32_t before, uint32_t after, Temper temper);
    void onLoss(uint32_t inFlight, Temper temper);
    void onTimeout(bool dataWasInFlight);

private:
    static constexpr uint32_t kInitialSize = 3072;

    uint32_t increaseFor(uint32_t acknowledged, Temper temper);

    uint32_t size_ = kInitialSize;
    uint32_t slowStartThreshold_ = 0x3fffffff;
    uint32_t accumulator_ = 0;
};

/// Open from a time-critical packet until 800 ms after the last one, and counted in `openWindows` meanwhile.
class TimeCriticalWindow {
public:
    static constexpr Duration kLength = 800;

    TimeCriticalWindow(Instance& instance, uint32_t& openWindows) : instance_(instance), openWindows_(openWindows) {}

    bool isOpen() const { return timer_.isRunning(); }
    void mark(Time now);
    void close();

private:
    Instance& instance_;
    uint32_t& openWindows_;
    Time lastMark_ = 0;
    ScopedTimer timer_;
};

}  // namespace qf::rtmfp
