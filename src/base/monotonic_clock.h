#pragma once

#include <atomic>

#include "platform/clock.h"

namespace qf {

/// Seconds since an arbitrary start. They never go back.
inline double KSDate_monotonicSeconds() {
    return std::chrono::duration<double>(platform::monotonicTime()).count();
}

/// On that clock. The core's initialization sets it.
inline constinit std::atomic<double> launchTime{0};

inline double secondsSinceLaunch() {
    return KSDate_monotonicSeconds() - launchTime;
}

}  // namespace qf
