// Waiting without sleeping. Putting a thread to sleep and waking it costs more than most waits for a peer last.

#pragma once

#include <chrono>
#include <cstddef>

#include "platform/clock.h"

namespace qf {

constexpr size_t kCacheLineBytes = 64;

/// Tells the processor core that this thread is only waiting.
inline void relaxCore() {
#if defined(__x86_64__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

/// Asks `condition` again and again, for about `limit` at most. Gives whether it came true.
template <class Condition>
bool spinUntil(std::chrono::nanoseconds limit, Condition condition) {
    constexpr int kTriesBetweenClockReadings = 16;
    if (condition()) return true;
    const auto deadline = platform::monotonicTime() + limit;
    do {
        for (int tries = 0; tries < kTriesBetweenClockReadings; ++tries) {
            relaxCore();
            if (condition()) return true;
        }
    } while (platform::monotonicTime() < deadline);
    return false;
}

}  // namespace qf
