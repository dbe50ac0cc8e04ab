#pragma once

#include "platform/clock.h"

namespace qf {

/// Seconds since an arbitrary start. They never go back.
inline double KSDate_monotonicSeconds() {
    return std::chrono::duration<double>(platform::monotonicTime()).count();
}

}  // namespace qf
