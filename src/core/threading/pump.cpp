// What a processor's own thread does: one action for each step of the pump.

#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

#include "base/scope_exit.h"
#include "core/threading/processor.h"
#include "core/threading/processor_registry.h"

using namespace qf;

namespace {

/// Stands in for a handler that failed. Without a selector or a data to answer with, it orphans requests.
class FailedHandler final : public Handler {
public:
    FailedHandler(Selector* selector, Ref<Data> data) : selector_(selector), data_(std::move(data)) {}

    void request(Request& request, int32_t, Selector*, Data*) override {
        if (selector_ || data_) request.respond(RequestStatus::done, selector_, data_);
    }

private:
    Selector* const selector_;
    const Ref<Data> data_;
};

}  // namespace

void Processor::schedulePump(Lock lock) {
    if (std::exchange(pumpScheduled_, true)) return lock.unlock();
    // Before the lock goes: what the pump then handles may release the caller's reference.
    WeakReference::retain(this);
    lock.unlock();
    queue_->asyncDo(Task(&pumpJob_));
}

void Processor::PumpJob::run() {
    Lock lock(processor.lock_);
    processor.pumpScheduled_ = false;
    processor.step(std::move(lock));
}

void Processor::step(Lock lock) {
    const Action action = chooseAction();
    std::optional<Message> message;
    if (action == Action::handleMessage) {
        message.emplace(std::move(messages_.front()));
        messages_.pop_front();
    }
    // The next step is scheduled before this one acts, so that a handler which throws cannot stall the pump.
    if (hasWork()) {
        schedulePump(std::move(lock));
    } else {
        lock.unlock();
    }

    switch (action) {
        case Action::none: return;
        case Action::awaitPredecessor: return awaitPredecessor();
        case Action::init: return handler_->operations->init(handler_.get(), this);
        case Action::replaceFailedHandler: return replaceFailedHandler();
        case Action::handleMessage: return handle(*message);
        case Action::idle: return idle();
        case Action::terminate: return terminate();
    }
}

Processor::Action Processor::chooseAction() {
    if (closing_) return Action::none;
    if (predecessor_) {
        if (!predecessor_->didTerminate()) return Action::awaitPredecessor;
        predecessor_.reset();
    }
    if (std::exchange(needsInit_, false)) return Action::init;
    if (std::exchange(handlerFailed_, false)) return Action::replaceFailedHandler;
    if (!messages_.empty()) return Action::handleMessage;
    if (std::exchange(idleRequested_, false)) return Action::idle;
    if (strongCount_ != 0) return Action::none;
    closing_ = true;
    return Action::terminate;
}

bool Processor::hasWork() const {
    return !closing_ && (needsInit_ || handlerFailed_ || !messages_.empty() || idleRequested_ || strongCount_ == 0);
}

void Processor::awaitPredecessor() const {
    std::fprintf(stderr,
                 "WARNING: New message processor '%s' is sleeping for 10ms to avoid initializing while previous "
                 "instance is terminating!\n",
                 id_->text.c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void Processor::replaceFailedHandler() {
    Lock lock(lock_);
    OwnedHandler standIn = std::make_unique<FailedHandler>(failure_.selector, failure_.data);
    lock.unlock();

    const OwnedHandler failed = std::exchange(handler_, std::move(standIn));
    failed->operations->terminate(failed.get());
}

void Processor::handle(const Message& message) {
    QFMessaging_Handler* handler = handler_.get();
    const QFMessaging_HandlerOperations& call = *handler->operations;
    Data* data = message.data.get();

    switch (message.kind) {
        case MessageKind::external: return call.external(handler, message.selector, data);
        case MessageKind::request:
            message.work->refreshWorkerPriority();
            if (message.work->workerPriority() == kCancelledPriority) return;
            return call.request(handler, message.work.get(), message.work->workerPriority(), message.selector, data);
        case MessageKind::response:
            if (!message.about->admitResponse(message.status)) return;
            return call.response(handler, message.about.get(), static_cast<QFMessaging_RequestStatus>(message.status),
                                 message.selector, data);
        case MessageKind::priorityChange:
            if (!message.about->refreshWorkerPriority()) return;
            return call.priorityChanged(handler, message.about.get(), message.about->workerPriority());
        case MessageKind::pulse: return call.pulse(handler);
    }
}

void Processor::idle() {
    uint8_t wantsMore = 0;
    handler_->operations->idle(handler_.get(), &wantsMore);
    if (wantsMore) enqueueIdle();
}

void Processor::terminate() {
    const OwnedHandler handler = std::move(handler_);
    // Even if the handler throws: a successor would wait for ever.
    const ScopeExit retire([this] {
        terminated_ = true;
        if (id_) unregisterProcessor(id_, this);
    });
    handler->operations->terminate(handler.get());
}
