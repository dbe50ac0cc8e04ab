#pragma once

#include <vector>

#include "base/ref.h"

namespace qf::rtmfp {

/// The root of the protocol's counted objects. Unless its class says otherwise, an object is used only on the thread of
/// its instance.
class Object : public RefCounted<Object> {
public:
    Object() { liveCount_.fetch_add(1, std::memory_order_relaxed); }
    virtual ~Object() { liveCount_.fetch_sub(1, std::memory_order_relaxed); }

    /// How many objects exist in the process.
    static size_t liveCount() { return liveCount_.load(std::memory_order_relaxed); }

private:
    static inline std::atomic<size_t> liveCount_{0};
};

/// Visits a copy of the entries, so that `visit` may change the collection and drop what it was given.
template <class Collection, class Visit>
void safeForEach(const Collection& collection, Visit&& visit) {
    std::vector<typename Collection::value_type> entries;
    for (const auto& entry : collection) entries.push_back(entry);
    for (const auto& entry : entries) visit(entry);
}

}  // namespace qf::rtmfp
