/*
 * Joins the pipe, the run loop, the adapters and the instance, and takes them out of service in a
 * fixed order: first the loop is stopped, then the pipe is closed, then the open closes are
 * completed.
 */
#include "rtmfp/glue/running_instance.h"

namespace qf::rtmfp {

RunningInstance::RunningInstance(std::string_view identity, platform::WakeUp wakeUp, CompletionHandler handler)
    : pipe_(std::move(wakeUp)),
      runLoop_(makeRef<QFRtmfpRunLoop>([this] { pipe_.wake(); })),
      platform_(*this),
      crypto_(identity),
      api_(pipe_, std::move(handler)),
      instance_(platform_, api_, crypto_, metadata_) {
    instance_.settings.sessionDefaults = {
        .noProgressLimit = 20'000, .noFlowsLimit = 60'000, .closeLinger = 20'000, .keepaliveInterval = 40'000};
    // The adapters exist before the instance, so they get it here, before the pipe's descriptor
    // can lead to a dispatch.
    api_.setInstance(instance_);
    platform_.setInstance(instance_);
    runLoop_->registerDescriptor(pipe_.descriptor(), Readiness::readable, [this] { api_.dispatchPass(); });
}

RunningInstance::~RunningInstance() {
    runLoop_->stopAndWait();
    runLoop_->unregisterDescriptor(pipe_.descriptor(), Readiness::readable);
    pipe_.close();
    api_.completeCloses();
}

void RunningInstance::QFRtmfpPlatformAdapter::onShutdownComplete() {
    owner_.runLoop_->stop();
    owner_.pipe_.close();
    owner_.api_.completeCloses();
}

}  // namespace qf::rtmfp
