// Times as Lua sees them: seconds since the reference date, 2001-01-01 00:00:00 UTC.

#pragma once

#include <cmath>
#include <cstdint>

#include "platform/local_time.h"

namespace qf {

/// The reference date and 1601-01-01, in seconds since 1970.
constexpr int64_t kReferenceMoment = 978'307'200;
constexpr int64_t kFirstMoment = -11'644'473'600;

/// A time value advances in steps of 100 nanoseconds.
inline double timeValueOf(int64_t moment, uint32_t nanoseconds) {
    const uint32_t steps = nanoseconds / 100;
    return static_cast<double>(moment) - kReferenceMoment + steps / 1e7;
}

/// The second in which a time value falls. Whatever is off the calendar, at either end, becomes 1601-01-02.
inline int64_t momentOfTimeValue(double time) {
    constexpr int64_t kFloor = kFirstMoment + platform::kSecondsPerDay;
    constexpr double kCeiling = kFirstMoment + 0x1p63 / 1e7;  // what 64 bits of steps can count
    const double moment = std::floor(time) + kReferenceMoment;
    return moment >= kFloor && moment < kCeiling ? static_cast<int64_t>(moment) : kFloor;
}

}  // namespace qf
