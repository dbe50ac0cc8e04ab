/*
 * Runs the loop as one job on a dispatch queue and records its phase under a mutex, so that
 * another thread can wait for its end.
 */
#include "rtmfp/glue/threaded_run_loop.h"

#include "core/threading/dispatch_queue.h"

namespace qf::rtmfp {

bool QFRtmfpRunLoop::start() {
    const std::lock_guard lock(mutex_);
    if (phase_ != Phase::idle) return true;
    const Ref<DispatchQueue> queue = DispatchQueue::create("runLoopQueue");
    if (!queue) return false;

    queue->asyncDo([self = Ref<QFRtmfpRunLoop>(this)] {
        self->runUnlessStopped(kUntilStopped);
        const std::lock_guard finishing(self->mutex_);
        self->phase_ = Phase::finished;
        self->finished_.notify_all();
    });
    // The lock is still held, so even a loop that ends at once sets `finished` after this.
    phase_ = Phase::running;
    return true;
}

void QFRtmfpRunLoop::stop() {
    SelectRunLoop::stop();
    wake_();
}

void QFRtmfpRunLoop::stopAndWait() {
    stop();
    std::unique_lock lock(mutex_);
    // A loop that was never started is idle, so this returns at once.
    finished_.wait(lock, [this] { return phase_ != Phase::running; });
}

}  // namespace qf::rtmfp
