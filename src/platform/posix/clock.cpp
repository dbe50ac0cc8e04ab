#include "platform/clock.h"

#include <ctime>

namespace qf::platform {
namespace {

std::chrono::nanoseconds read(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

std::chrono::nanoseconds monotonicTime() {
    return read(CLOCK_MONOTONIC);
}

std::chrono::nanoseconds wallTime() {
    return read(CLOCK_REALTIME);
}

}  // namespace qf::platform
