// Owning and implementing the function-table interfaces of quendal/models.h.

#pragma once

#include <mutex>

#include "base/handle.h"
#include "quendal/models.h"

namespace qf::models {

struct Release {
    void operator()(auto* object) const { object->operations->release(object); }
};

/// Owns a data, a lock, an executor, a server or an observer.
template <class Interface>
using Owned = std::unique_ptr<Interface, Release>;

/// The `release` operation of an implementation that was made with `new`.
template <class Implementation, class Interface>
void deleteAs(Interface* object) {
    delete static_cast<Implementation*>(object);
}

/// A `QFModels_Lock` over anything that `std::lock_guard` can hold.
template <class Mutex>
class LockOf : public QFModels_Lock {
public:
    /// An executor's `makeLock` operation.
    static QFModels_Lock* make(QFModels_Executor*) { return new LockOf; }

private:
    LockOf() : QFModels_Lock{&kOperations} {}

    static void withLock(QFModels_Lock* lock, void (*fn)(void*), void* arg) {
        const std::lock_guard guard(static_cast<LockOf*>(lock)->mutex_);
        fn(arg);
    }

    static constexpr QFModels_LockOperations kOperations = {deleteAs<LockOf>, withLock};
    Mutex mutex_;
};

}  // namespace qf::models
