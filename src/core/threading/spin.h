// Waiting without sleeping. Putting a thread to sleep and waking it costs more than most waits for a peer last.

#pragma once

#include <algorithm>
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

/// Spins only while that pays. It does not when work is rare, nor when the peer needs the very core that spins: after
/// each spin in vain, twice as many waits go without one.
class AdaptiveSpin {
public:
    template <class Condition>
    bool until(std::chrono::nanoseconds limit, Condition condition) {
        if (condition()) return true;
        if (waitsToSkip_ > 0) {
            --waitsToSkip_;
            return false;
        }
        const bool cameTrue = spinUntil(limit, condition);
        waitsToSkip_ = penalty_ = cameTrue ? 0 : std::clamp(2 * penalty_, 1, kLargestPenalty);
        return cameTrue;
    }

private:
    static constexpr int kLargestPenalty = 64;

    int penalty_ = 0;
    int waitsToSkip_ = 0;
};

}  // namespace qf
