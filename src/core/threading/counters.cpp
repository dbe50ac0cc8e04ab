#include "core/threading/counters.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "core/threading/spin.h"

namespace qf {
namespace {

constexpr size_t kCounterCount = static_cast<size_t>(Counter::dataBytes) + 1;

/// Every message changes several counters, so each thread keeps to a share of its own and readers add the shares up.
struct alignas(kCacheLineBytes) Share {
    std::array<std::atomic<int64_t>, kCounterCount> values{};
};

constinit std::array<Share, 32> shares;

Share& shareOfThisThread() {
    static constinit std::atomic<size_t> threads{0};
    static constinit thread_local Share* share = nullptr;
    if (!share) share = &shares[threads++ % shares.size()];
    return *share;
}

}  // namespace

void adjustCounter(Counter counter, int64_t delta) {
    shareOfThisThread().values[static_cast<size_t>(counter)].fetch_add(delta, std::memory_order_relaxed);
}

int64_t counterValue(Counter counter) {
    int64_t sum = 0;
    for (const Share& share : shares) sum += share.values[static_cast<size_t>(counter)].load(std::memory_order_relaxed);
    return std::max<int64_t>(sum, 0);
}

}  // namespace qf
