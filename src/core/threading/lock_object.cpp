/*
 * Takes the mutex by trying for about 10 microseconds before blocking.
 */
#include "core/threading/lock_object.h"

#include "core/threading/spin.h"

void QFMessaging_LockObject::lock() {
    constexpr std::chrono::microseconds kSpinLimit{10};
    if (!qf::spinUntil(kSpinLimit, [this] { return mutex_.try_lock(); })) mutex_.lock();
}
