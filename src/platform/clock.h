#pragma once

#include <chrono>

namespace qf::platform {

/// Time since an arbitrary start. It never goes back.
std::chrono::nanoseconds monotonicTime();

/// Time since 1970-01-01 00:00:00 UTC.
std::chrono::nanoseconds wallTime();

}  // namespace qf::platform
