// Waiting for descriptors, and waking a thread that waits.

#pragma once

#include <chrono>
#include <optional>
#include <span>

#include "platform/descriptor.h"
#include "platform/result.h"

namespace qf::platform {

/// What a descriptor can be waited for. One that has failed or was hung up counts as readable and as writable, so that
/// the next call on it reports the failure.
enum class Readiness { readable, writable, exception };

struct Watch {
    int descriptor = -1;
    Readiness wanted = Readiness::readable;
    /// Set by `waitForDescriptors`.
    bool ready = false;
    /// Set with `ready` when the descriptor has failed or was hung up.
    bool broken = false;
};

/// Waits until a watch is ready or `timeout` has passed (for ever without one), and tells how many are ready. A signal
/// ends the wait early, with none ready.
Result<size_t> waitForDescriptors(std::span<Watch> watches, std::optional<std::chrono::milliseconds> timeout);

/// Lets any thread end another's wait: `descriptor` is readable from `signal` until `clear`. Neither call ever blocks,
/// however many signals are pending.
class WakeUp {
public:
    static Result<WakeUp> create();

    int descriptor() const { return descriptor_.get(); }
    void signal() const;
    void clear() const;

private:
    explicit WakeUp(Descriptor descriptor) : descriptor_(std::move(descriptor)) {}

    Descriptor descriptor_;
};

}  // namespace qf::platform
