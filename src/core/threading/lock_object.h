#pragma once

#include <mutex>

#include "base/ref.h"
#include "core/threading/counters.h"
#include "quendal/dispatch.h"

/// A recursive lock for short sections: it spins briefly before it sleeps. Hold it with `std::lock_guard`.
struct QFMessaging_LockObject : qf::RefCounted<QFMessaging_LockObject> {
public:
    explicit QFMessaging_LockObject(qf::Lifetime lifetime = qf::Lifetime::limited) : counted_(lifetime) {}

    void lock();
    void unlock() { mutex_.unlock(); }

private:
    qf::Counted<qf::Counter::locksAndQueues> counted_;
    std::recursive_mutex mutex_;
};
