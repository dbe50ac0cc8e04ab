#include "rtmfp/glue/api_adapter.h"

#include "rtmfp/core/instance.h"

namespace qf::rtmfp {
namespace {

/// Keeps a burst of records from starving the socket.
constexpr int kRecordsPerPass = 11;
constexpr uint32_t kDefaultBufferCapacity = 10 * 1024 * 1024;

uint32_t bufferCapacityOf(const QFRtmfpMessageRecord& record) {
    return record.sendBufferCapacity ? record.sendBufferCapacity : kDefaultBufferCapacity;
}

std::vector<Sockaddr> resolve(const QFRtmfpMessageRecord& record) {
    if (!record.port) return {};
    const auto found = platform::resolveHost(record.host, *record.port).valueOr({});
    return {found.begin(), found.end()};
}

}  // namespace

void QFRtmfpApiAdapter::dispatchPass() {
    pipe_.clearWake();
    for (int count = 0; count < kRecordsPerPass; ++count) {
        const RecordRef record = pipe_.popFront();
        if (!record) return;
        dispatch(record);
    }
    if (!pipe_.isEmpty()) pipe_.wake();
}

void QFRtmfpApiAdapter::dispatch(const RecordRef& record) {
    switch (record->type) {
        case RecordType::openFlow: return openFlow(record);
        case RecordType::openReturnFlow: return openReturnFlow(record);
        case RecordType::request:
        case RecordType::send: return sendOrPark(record);
        case RecordType::cancel: return cancel(*record);
        case RecordType::modifyFlowSession: return modifyFlowSession(*record);
        case RecordType::closeSendFlow: return closeSendFlow(*record);
        case RecordType::closeRecvFlow: return closeRecvFlow(*record);
        case RecordType::close: pendingCloses_.push_back(record); return instance_->shutdown(CloseReason::local);
    }
}

void QFRtmfpApiAdapter::completeCloses() {
    for (const RecordRef& record : std::exchange(pendingCloses_, {})) record->complete();
}

SendFlow* QFRtmfpApiAdapter::findSendFlow(const std::string& flowGuid) const {
    const auto entry = sendFlows_.find(flowGuid);
    return entry != sendFlows_.end() ? entry->second : nullptr;
}

RecvFlow* QFRtmfpApiAdapter::findRecvFlow(const std::string& flowGuid) const {
    const auto entry = recvFlows_.find(flowGuid);
    return entry != recvFlows_.end() ? entry->second : nullptr;
}

// Send flows.

void QFRtmfpApiAdapter::openFlow(const RecordRef& record) {
    const std::vector<Sockaddr> addresses = resolve(*record);
    if (addresses.empty()) return record->fail(kCannotCreateFlow);
    adoptSendFlow(
        instance_->openFlow(addresses, record->flowGuid, bufferCapacityOf(*record), record->priority, nullptr), record);
}

void QFRtmfpApiAdapter::openReturnFlow(const RecordRef& record) {
    if (findSendFlow(record->flowGuid)) return record->complete();
    const RecvFlow* incoming = findRecvFlow(record->flowGuid);
    if (!incoming) return record->fail(instance_->isShuttingDown() ? kCannotCreateFlow : kNoIncomingFlow);
    // Without a return association, so that replies are still welcome once the requester has closed its own flow.
    adoptSendFlow(
        instance_->openReturnFlow(*incoming, record->flowGuid, bufferCapacityOf(*record), record->priority, nullptr),
        record);
}

void QFRtmfpApiAdapter::adoptSendFlow(Ref<SendFlow> flow, const RecordRef& openRecord) {
    if (!flow) return openRecord->fail(kCannotCreateFlow);
    sendFlows_[openRecord->flowGuid] = flow.get();
    sendStates_[flow.get()] = {flow, openRecord->flowGuid, openRecord};
    flow->notifyWhenWritable();
}

bool QFRtmfpApiAdapter::onSendFlowWritable(SendFlow& flow, void*) {
    QFSendFlowState& state = sendStates_.at(&flow);
    if (const RecordRef openRecord = std::move(state.openRecord)) openRecord->complete();
    if (findSendFlow(state.flowGuid) != &flow) return false;

    const RecordRef message = pipe_.takeParked(state.flowGuid);
    if (message) sendMessage(message);
    return static_cast<bool>(message);
}

void QFRtmfpApiAdapter::modifyFlowSession(QFRtmfpMessageRecord& record) {
    const SendFlow* flow = findSendFlow(record.flowGuid);
    if (!flow) return record.fail(kNoSendFlow);
    if (Session* session = flow->session()) {
        const SessionLimits& wanted = record.sessionParameters;
        if (wanted.noProgressLimit) session->setNoProgressLimit(wanted.noProgressLimit);
        if (wanted.noFlowsLimit) session->setNoFlowsLimit(wanted.noFlowsLimit);
        if (wanted.closeLinger) session->setCloseLinger(wanted.closeLinger);
        if (wanted.keepaliveInterval) session->setKeepaliveInterval(wanted.keepaliveInterval);
    }
    record.complete();
}

void QFRtmfpApiAdapter::closeSendFlow(QFRtmfpMessageRecord& record) {
    if (const SendFlow* flow = findSendFlow(record.flowGuid)) {
        const QFSendFlowState state = forgetSendFlow(*flow);
        state.flow->close();
        if (state.openRecord) state.openRecord->fail(kFlowFailedToOpen);
        messages_.failFlowReceipts({record.flowGuid}, kClosedByUser);
        failParked(record.flowGuid);
    }
    record.complete();
}

void QFRtmfpApiAdapter::onSendFlowClosed(SendFlow& flow, void*, uint64_t) {
    const QFSendFlowState state = forgetSendFlow(flow);
    if (state.openRecord) {
        state.openRecord->fail(kFlowFailedToOpen);
    } else {
        handler_.deliverFlowException(state.flowGuid);
    }

    // A newer flow that has taken over the GUID keeps its own messages.
    const bool hasSuccessor = findSendFlow(state.flowGuid) != nullptr;
    const OpenMessages::Selection selection{state.flowGuid, hasSuccessor ? &flow : nullptr};
    messages_.failFlowReceipts(selection, kClosedByLibrary);
    messages_.failFlowRequests(selection, kClosedByLibrary);
    if (!hasSuccessor) failParked(state.flowGuid);
}

QFRtmfpApiAdapter::QFSendFlowState QFRtmfpApiAdapter::forgetSendFlow(const SendFlow& flow) {
    QFSendFlowState state = std::move(sendStates_.extract(&flow).mapped());
    if (findSendFlow(state.flowGuid) == &flow) sendFlows_.erase(state.flowGuid);
    return state;
}

// Messages.

void QFRtmfpApiAdapter::sendOrPark(const RecordRef& message) {
    SendFlow* flow = findSendFlow(message->flowGuid);
    const bool mustWait = flow && flow->isOpen() && (!flow->isWritable() || pipe_.hasParked(message->flowGuid));
    if (!mustWait) return sendMessage(message);
    pipe_.park(message);
    flow->notifyWhenWritable();
}

void QFRtmfpApiAdapter::sendMessage(const RecordRef& message) {
    SendFlow* flow = findSendFlow(message->flowGuid);
    if (!flow) return message->fail(kNoSendFlow);

    const Ref<QFMessaging_Data> payload = std::move(message->payload);
    auto bytes = QFRtmfpFlowMessage::frame(std::exchange(message->json, {}), bytesOf(payload.get()));
    if (!bytes) return message->fail(kJsonTooLong);
    Ref<WriteReceipt> receipt = flow->write(std::move(*bytes));
    if (!receipt) return message->fail(kFlowNotOpen);
    message->writtenOn = flow;
    messages_.add(message, std::move(receipt));
}

void QFRtmfpApiAdapter::failParked(const std::string& flowGuid) {
    while (const RecordRef message = pipe_.takeParked(flowGuid)) message->fail(kNoSendFlow);
}

void QFRtmfpApiAdapter::cancel(const QFRtmfpMessageRecord& record) {
    // The message may have been on its way from the queue to the parked ones just when Lua looked for it.
    if (!record.removedQueued) pipe_.removeFirstParked(record.requestGuid);
    messages_.abandon(record.requestGuid);
}

void QFRtmfpApiAdapter::onWriteResult(SendFlow&, void*, WriteReceipt& receipt, bool delivered) {
    messages_.onWriteResult(receipt, delivered);
}

// Receive flows.

void QFRtmfpApiAdapter::onRecvFlow(RecvFlow& flow) {
    const SendFlow* outgoing = findSendFlow(flow.metadata());
    if (!flow.accept(outgoing ? outgoing->bufferLimit() : kDefaultBufferCapacity, nullptr, ReceiveMode::inOrder))
        return;
    recvFlows_[flow.metadata()] = &flow;
    recvStates_[&flow] = {Ref<RecvFlow>(&flow), flow.session()->peerAddress().toPresentation()};
}

void QFRtmfpApiAdapter::onRecvFlowMessage(RecvFlow& flow, void*, Bytes bytes, uint64_t, size_t) {
    const auto message = QFRtmfpFlowMessage::parse(bytes);
    const RecordRef request = message.requestGuid.empty() ? nullptr : messages_.takePendingRequest(message.requestGuid);
    if (!request) {
        handler_.deliverIncoming(message, recvStates_.at(&flow).peerAddress, flow.metadata());
    } else if (message.isValid()) {
        request->completeWithReply(message.payload);
    } else {
        request->fail({message.errorCode, message.errorMessage});
    }
}

void QFRtmfpApiAdapter::closeRecvFlow(QFRtmfpMessageRecord& record) {
    if (RecvFlow* flow = findRecvFlow(record.flowGuid)) {
        flow->close();
        forgetRecvFlow(*flow);
        messages_.failFlowRequests({record.flowGuid}, kClosedByUser);
    }
    record.complete();
}

void QFRtmfpApiAdapter::onRecvFlowClosed(RecvFlow& flow, void*, RecvFlowEnd) {
    forgetRecvFlow(flow);
}

void QFRtmfpApiAdapter::forgetRecvFlow(const RecvFlow& flow) {
    if (findRecvFlow(flow.metadata()) == &flow) recvFlows_.erase(flow.metadata());
    recvStates_.erase(&flow);
}

}  // namespace qf::rtmfp
