#pragma once

#include "rtmfp/core/basic_posix_platform_adapter.h"
#include "rtmfp/core/instance.h"
#include "rtmfp/core/null_crypto_adapter.h"
#include "rtmfp/core/simple_metadata_adapter.h"
#include "rtmfp/glue/api_adapter.h"
#include "rtmfp/glue/threaded_run_loop.h"

namespace qf::rtmfp {

/// An instance with its adapters, its run loop and the pipe that leads there: what stands behind one Lua object. Once
/// it runs, other threads reach it only through the pipe.
class RunningInstance {
public:
    RunningInstance(std::string_view identity, platform::WakeUp wakeUp, CompletionHandler handler);
    /// Waits for the run loop to end, and answers every record that is still open. Peers are not told.
    ~RunningInstance();

    /// Before `run`.
    bool addInterface(const Sockaddr& address) { return platform_.addInterface(address); }
    uint16_t boundPort() const { return platform_.boundPort(); }

    /// False when no thread can be had.
    bool run() { return runLoop_->start(); }
    QFRtmfpNotifyPipe& pipe() { return pipe_; }

private:
    class QFRtmfpPlatformAdapter final : public BasicPosixPlatformAdapter {
    public:
        explicit QFRtmfpPlatformAdapter(RunningInstance& owner)
            : BasicPosixPlatformAdapter(*owner.runLoop_), owner_(owner) {}
        void onShutdownComplete() override;

    private:
        RunningInstance& owner_;
    };

    QFRtmfpNotifyPipe pipe_;
    Ref<QFRtmfpRunLoop> runLoop_;
    QFRtmfpPlatformAdapter platform_;
    SimpleMetadataAdapter metadata_;
    NullCryptoAdapter crypto_;
    QFRtmfpApiAdapter api_;
    /// Last, because its end still calls the adapters.
    Instance instance_;
};

}  // namespace qf::rtmfp
