#pragma once

#include <condition_variable>
#include <mutex>

namespace qf::xmp {

/// A read/write lock in which a waiting writer holds new readers back; `std::shared_mutex` would let them starve it.
/// Not re-entrant. An object's lock is taken before the namespace table's.
class XMPReadWriteLock {
public:
    void AcquireForRead();
    void ReleaseFromRead();
    void AcquireForWrite();
    void ReleaseFromWrite();

private:
    std::mutex mutex_;
    std::condition_variable readerQueue_;
    std::condition_variable writerQueue_;
    unsigned activeReaders_ = 0;
    unsigned waitingWriters_ = 0;
    bool beingWritten_ = false;
};

template <auto acquire, auto release>
class [[nodiscard]] LockGuard {
public:
    explicit LockGuard(XMPReadWriteLock& lock) : lock_(lock) { (lock_.*acquire)(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;
    ~LockGuard() { (lock_.*release)(); }

private:
    XMPReadWriteLock& lock_;
};

using ReadGuard = LockGuard<&XMPReadWriteLock::AcquireForRead, &XMPReadWriteLock::ReleaseFromRead>;
using WriteGuard = LockGuard<&XMPReadWriteLock::AcquireForWrite, &XMPReadWriteLock::ReleaseFromWrite>;

}  // namespace qf::xmp
