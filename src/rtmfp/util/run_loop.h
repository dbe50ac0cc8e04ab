#pragma once

#include <optional>

#include "platform/wait.h"
#include "rtmfp/util/timer.h"

namespace qf::rtmfp {

using platform::Readiness;

/// Waits for descriptors and timers on one thread, and runs their callbacks there.
class IRunLoop : public Object, public TimerList {
public:
    using Callback = std::function<void()>;
    static constexpr int32_t kUntilStopped = -1;

    /// Replaces an earlier registration of the same descriptor and condition.
    virtual bool registerDescriptor(int descriptor, Readiness condition, Callback callback) = 0;
    virtual bool unregisterDescriptor(int descriptor, Readiness condition) = 0;

    /// Runs for that many milliseconds; 0 makes one pass.
    virtual void run(int32_t limit) = 0;
    /// Ends `run` after the callback in progress.
    virtual void stop() = 0;

    /// Stands still during a pass: one reading serves all its callbacks.
    Time getCurrentTime() override;

protected:
    void freezeTime() { frozenTime_ = getCurrentTime(); }
    void unfreezeTime() { frozenTime_.reset(); }

private:
    std::optional<Time> frozenTime_;
};

/// The run loop over the platform's wait. It watches any number of descriptors.
class SelectRunLoop : public IRunLoop {
public:
    bool registerDescriptor(int descriptor, Readiness condition, Callback callback) override;
    bool unregisterDescriptor(int descriptor, Readiness condition) override;
    void run(int32_t limit) override;
    /// Safe on any thread, though it does not cut a wait short.
    void stop() override { stopped_ = true; }

protected:
    /// Like `run`, but an earlier `stop` still counts.
    void runUnlessStopped(int32_t limit);

private:
    struct RunLoopItem : Object {
        explicit RunLoopItem(Callback action) : callback(std::move(action)) {}

        Callback callback;
        bool cancelled = false;
    };

    /// False when waiting failed.
    bool makePass();

    /// Readable descriptors come first, then the writable ones.
    std::map<std::pair<Readiness, int>, Ref<RunLoopItem>> items_;
    std::vector<platform::Watch> watches_;
    std::vector<Ref<RunLoopItem>> watchedItems_;
    std::atomic<bool> stopped_{false};
};

}  // namespace qf::rtmfp
