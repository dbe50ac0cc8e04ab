// The exported functions for processors and prepared external messages.

#include <atomic>
#include <utility>

#include "core/threading/processor.h"
#include "core/threading/processor_registry.h"
#include "quendal/messaging.h"

using namespace qf;

struct QFMessaging_ExternalMessage : RefCounted<QFMessaging_ExternalMessage> {
    QFMessaging_ExternalMessage(Processor* to, Placement where, Selector* name, Data* payload)
        : processor(to), placement(where), selector(name), data(payload) {}

    const Counted<> counted;
    const WeakProcessor processor;
    const Placement placement;
    Selector* const selector;
    const Ref<Data> data;
};

namespace {

constinit std::atomic<bool> benchmarking{false};

}  // namespace

Processor* QFMessaging_Processor_create(const char* name, QFMessaging_Handler* handler) {
    return Processor::create(name ? name : "QFMessaging_AnonymousProcessorQueue", OwnedHandler(handler)).leak();
}

Processor* QFMessaging_Processor_createForId(const char* idText) {
    return idText ? processorForId(idText).leak() : nullptr;
}

Processor* QFMessaging_Processor_strongRetain(Processor* processor) {
    return strongRef(processor).leak();
}

void QFMessaging_Processor_strongRelease(Processor* processor) {
    // A processor that has terminated has only weak references left to release.
    if (QFMessaging_Processor_didTerminate(processor)) return QFMessaging_Processor_weakRelease(processor);
    StrongReference::release(processor);
}

Processor* QFMessaging_Processor_weakRetain(Processor* processor) {
    return WeakProcessor(processor).leak();
}

void QFMessaging_Processor_weakRelease(Processor* processor) {
    WeakProcessor::adopt(processor).reset();
}

void QFMessaging_Processor_weakReleaseAndClear(Processor** slot) {
    if (slot) QFMessaging_Processor_weakRelease(std::exchange(*slot, nullptr));
}

bool QFMessaging_Processor_didTerminate(Processor* processor) {
    return !processor || processor->didTerminate();
}

bool QFMessaging_Processor_maybeStillRunning(Processor* processor) {
    return processor && !processor->isClosing();
}

bool QFMessaging_Processor_enqueueExternalMessage(Processor* processor, uint32_t atFront, Selector* selector,
                                                  Data* data) {
    return processor && processor->enqueueExternalMessage(selector, Ref(data), placementFromFlag(atFront));
}

void QFMessaging_Processor_broadcastExternalMessageToAllProcessors(uint32_t atFront, Selector* selector, Data* data) {
    broadcastExternalMessage(selector, Ref(data), placementFromFlag(atFront));
}

void QFMessaging_Processor_enqueuePulseAfterDelay(Processor* processor, double seconds) {
    if (processor) processor->enqueuePulseAfterDelay(seconds);
}

void QFMessaging_Processor_enqueueIdle(Processor* processor) {
    if (processor) processor->enqueueIdle();
}

void QFMessaging_Processor_handlerDidFail(Processor* processor, Selector* selector, Data* data) {
    if (processor) processor->handlerDidFail(selector, Ref(data));
}

void QFMessaging_Processor_setPriority(Processor* /*processor*/, int32_t /*priority*/) {}

QFMessaging_ExternalMessage* QFMessaging_ExternalMessage_create(Processor* processor, uint32_t atFront,
                                                                Selector* selector, Data* data) {
    return processor ? new QFMessaging_ExternalMessage(processor, placementFromFlag(atFront), selector, data) : nullptr;
}

bool QFMessaging_ExternalMessage_enqueue(QFMessaging_ExternalMessage* message) {
    return message && message->processor->enqueueExternalMessage(message->selector, message->data, message->placement);
}

QFMessaging_ExternalMessage* QFMessaging_ExternalMessage_retain(QFMessaging_ExternalMessage* message) {
    return Ref(message).leak();
}

void QFMessaging_ExternalMessage_release(QFMessaging_ExternalMessage* message) {
    adoptRef(message).reset();
}

int QFMessaging_countActiveProcessors() {
    Processor::awaitDestructions();
    return static_cast<int>(counterValue(Counter::processors));
}

int QFMessaging_totalObjects() {
    Processor::awaitDestructions();
    return static_cast<int>(counterValue(Counter::objects) + counterValue(Counter::locksAndQueues));
}

void QFMessagingBenchmarking_enable() {
    benchmarking = true;
}

bool QFMessagingBenchmarking_isEnabled() {
    return benchmarking;
}
