/*
 * Three fields under one mutex tell who holds or awaits the lock, and readers and writers sleep on
 * separate queues.
 */
#include "xmp/core/lock.h"

namespace qf::xmp {

void XMPReadWriteLock::AcquireForRead() {
    std::unique_lock guard(mutex_);
    readerQueue_.wait(guard, [this] { return !beingWritten_ && waitingWriters_ == 0; });
    ++activeReaders_;
}

void XMPReadWriteLock::ReleaseFromRead() {
    const std::lock_guard guard(mutex_);
    if (--activeReaders_ == 0 && waitingWriters_ > 0) writerQueue_.notify_one();
}

void XMPReadWriteLock::AcquireForWrite() {
    std::unique_lock guard(mutex_);
    // Counted before the wait, because this number is what keeps new readers out.
    ++waitingWriters_;
    writerQueue_.wait(guard, [this] { return !beingWritten_ && activeReaders_ == 0; });
    --waitingWriters_;
    beingWritten_ = true;
}

void XMPReadWriteLock::ReleaseFromWrite() {
    const std::lock_guard guard(mutex_);
    beingWritten_ = false;
    if (waitingWriters_ > 0) {
        // Readers are not woken here, as their condition fails while a writer waits.
        writerQueue_.notify_one();
    } else {
        readerQueue_.notify_all();
    }
}

}  // namespace qf::xmp
