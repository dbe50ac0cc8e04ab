// How much of the messaging layer is alive, for finding leaks.

#pragma once

#include <cstdint>
#include <utility>

namespace qf {

enum class Counter { objects, locksAndQueues, processors, dataBytes };

void adjustCounter(Counter counter, int64_t delta);

/// Exact whenever no other thread is changing the counter.
int64_t counterValue(Counter counter);

/// Whether an object will be freed one day. One that lives as long as the process is no leak, and is not counted.
enum class Lifetime { limited, processWide };

/// A member that counts its owner while it lives.
template <Counter counter = Counter::objects>
class Counted {
public:
    Counted() : Counted(Lifetime::limited) {}
    explicit Counted(Lifetime lifetime) : counts_(lifetime == Lifetime::limited) {
        if (counts_) adjustCounter(counter, 1);
    }
    Counted(const Counted&) : Counted() {}
    Counted(Counted&& other) noexcept : counts_(std::exchange(other.counts_, false)) {}
    Counted& operator=(Counted other) noexcept {
        std::swap(counts_, other.counts_);
        return *this;
    }
    ~Counted() {
        if (counts_) adjustCounter(counter, -1);
    }

private:
    bool counts_;
};

}  // namespace qf
