#pragma once

#include <condition_variable>
#include <mutex>

#include "rtmfp/util/run_loop.h"

namespace qf::rtmfp {

/// A run loop on a thread of its own, which runs once. Its timers and descriptors belong to that thread from `start`
/// until `stopAndWait` returns.
class QFRtmfpRunLoop final : public SelectRunLoop {
public:
    /// `wake` must end the loop's wait, from any thread.
    explicit QFRtmfpRunLoop(std::function<void()> wake) : wake_(std::move(wake)) {}

    /// False when no thread can be had. A second call does nothing.
    bool start();

    /// From any thread. It also counts when the loop is only about to begin.
    void stop() override;

    /// Returns when the loop's thread will touch nothing more. Not for that thread itself.
    void stopAndWait();

private:
    enum class Phase { idle, running, finished };

    const std::function<void()> wake_;
    std::mutex mutex_;
    std::condition_variable finished_;
    Phase phase_ = Phase::idle;
};

}  // namespace qf::rtmfp
