// A processor's life, and how work reaches it. pump.cpp has what its own thread does.

#include "core/threading/processor.h"

#include <utility>

using namespace qf;

namespace {

/// Processors are destroyed here, because the last reference may go on the processor's own thread or under a lock.
DispatchQueue& destructQueue() {
    static DispatchQueue& queue = DispatchQueue::createProcessWide("com.vexor.quendal.destructQueue");
    return queue;
}

}  // namespace

QFMessaging_Processor::QFMessaging_Processor(Ref<DispatchQueue> queue, OwnedHandler handler, Selector* id,
                                             WeakProcessor predecessor)
    : queue_(std::move(queue)), id_(id), handler_(std::move(handler)), predecessor_(std::move(predecessor)) {}

QFMessaging_Processor::~QFMessaging_Processor() {
    if (!handler_) return;

    // The creator's reference was dropped as a weak one, so the processor never got to terminate.
    closing_ = true;
    // At zero, strongRef gives null, so nobody can take a new strong reference during terminate.
    strongCount_ = 0;
    // A weak reference taken and dropped during terminate now goes from 1 to 2 and back. From 0 it
    // would reach 0 again and queue a second delete.
    weakCount_ = 1;
    queue_->syncDo([this] { terminate(); });
}

StrongProcessor Processor::create(std::string_view name, OwnedHandler handler, Selector* id,
                                  WeakProcessor predecessor) {
    if (!handler) return nullptr;
    auto queue = DispatchQueue::create(name);
    // The handler was passed by value, so it is released here when there is no thread for it.
    if (!queue) return nullptr;

    auto* processor = new Processor(std::move(queue), std::move(handler), id, std::move(predecessor));
    processor->schedulePump(Lock(processor->lock_));
    return StrongProcessor::adopt(processor);
}

void Processor::awaitDestructions() {
    // The queue runs tasks in order, so the empty task returns after the deletions queued before
    // it. Never call this from a processor's destructor, which runs on that same queue.
    destructQueue().syncDo([] {});
}

bool Processor::enqueue(Message& message, Placement placement) {
    Lock lock(lock_);
    // The message is moved from only once it is accepted; after false the caller still has it
    // whole.
    if (closing_) return false;
    if (placement == Placement::front) {
        messages_.push_front(std::move(message));
    } else {
        messages_.push_back(std::move(message));
    }
    // The lock goes along with the call, so guarded members must not be touched after this.
    schedulePump(std::move(lock));
    return true;
}

bool Processor::enqueueExternalMessage(Selector* selector, Ref<Data> data, Placement placement) {
    Message message{.kind = MessageKind::external, .selector = selector, .data = std::move(data)};
    return enqueue(message, placement);
}

void Processor::enqueuePulseAfterDelay(double seconds) {
    // The weak reference keeps the memory until the delay is over but does not keep the processor
    // open, hence the test of closing_.
    queue_->asyncDoAfterDelay(seconds, [self = WeakProcessor(this)] {
        Lock lock(self->lock_);
        if (self->closing_) return;
        self->messages_.push_front({.kind = MessageKind::pulse});
        // This already runs on the processor's own queue, so it steps directly and schedules no
        // pump.
        self->step(std::move(lock));
    });
}

void Processor::enqueueIdle() {
    Lock lock(lock_);
    // Requests made while one is pending fold into it.
    if (closing_ || std::exchange(idleRequested_, true)) return;
    schedulePump(std::move(lock));
}

void Processor::handlerDidFail(Selector* selector, Ref<Data> data) {
    Lock lock(lock_);
    // The first failure with a selector or data is kept and later ones are ignored. One with
    // neither leaves failure_ empty, and only handlerFailed_ tells of it.
    if (closing_ || failure_.selector || failure_.data) return;
    failure_ = {selector, std::move(data)};
    handlerFailed_ = true;
    schedulePump(std::move(lock));
}

StrongProcessor qf::strongRef(Processor* processor) {
    if (!processor) return nullptr;
    for (uint32_t count = processor->strongCount_; count != 0;) {
        // Counts up only from a nonzero value, so a processor whose last strong reference is gone
        // is not revived. A failed exchange reloads `count` and the loop tests it again. The
        // caller must keep the memory alive meanwhile, for example with a weak reference.
        if (processor->strongCount_.compare_exchange_weak(count, count + 1)) return StrongProcessor::adopt(processor);
    }
    return nullptr;
}

void StrongReference::retain(Processor* processor) {
    ++processor->strongCount_;
}

void StrongReference::release(Processor* processor) {
    if (--processor->strongCount_ != 0) return;
    // Comes before the weak release, because the strong references share one weak reference and it
    // may be the last thing that keeps the memory.
    processor->schedulePump(Processor::Lock(processor->lock_));
    WeakReference::release(processor);
}

void WeakReference::retain(Processor* processor) {
    processor->weakCount_.fetch_add(1, std::memory_order_relaxed);
}

void WeakReference::release(Processor* processor) {
    // fetch_sub gives the old value, so 1 means this was the last. The ordering makes what other
    // threads did before their releases visible to the delete.
    if (processor->weakCount_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    destructQueue().asyncDo([processor] { delete processor; });
}
