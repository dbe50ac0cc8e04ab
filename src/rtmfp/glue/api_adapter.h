#pragma once

#include <unordered_map>

#include "rtmfp/core/recv_flow.h"
#include "rtmfp/core/send_flow.h"
#include "rtmfp/glue/completion_handler.h"
#include "rtmfp/glue/notify_pipe.h"
#include "rtmfp/glue/open_messages.h"

namespace qf::rtmfp {

/// Carries out Lua's records on an instance, and turns what its flows report into answers and events for Lua. A flow's
/// metadata is its GUID; of several flows with one GUID, the newest is the one that records reach. Used on the run
/// loop's thread.
class QFRtmfpApiAdapter final : public IAPIAdapter {
public:
    QFRtmfpApiAdapter(QFRtmfpNotifyPipe& pipe, CompletionHandler handler) : pipe_(pipe), handler_(std::move(handler)) {}

    void setInstance(Instance& instance) { instance_ = &instance; }

    /// Takes a few records from the pipe, and has the loop come back for the rest.
    void dispatchPass();
    /// Answers those who asked the instance to close.
    void completeCloses();

    void onRecvFlow(RecvFlow& flow) override;
    void onRecvFlowMessage(RecvFlow& flow, void*, Bytes bytes, uint64_t, size_t) override;
    void onRecvFlowClosed(RecvFlow& flow, void*, RecvFlowEnd) override;
    bool onSendFlowWritable(SendFlow& flow, void*) override;
    void onSendFlowClosed(SendFlow& flow, void*, uint64_t) override;
    void onWriteResult(SendFlow& flow, void*, WriteReceipt& receipt, bool delivered) override;

private:
    struct QFSendFlowState {
        Ref<SendFlow> flow;
        std::string flowGuid;
        /// Until the flow is first writable.
        RecordRef openRecord;
    };

    struct QFRecvFlowState {
        Ref<RecvFlow> flow;
        /// As it was when the flow arrived.
        std::string peerAddress;
    };

    void dispatch(const RecordRef& record);
    void openFlow(const RecordRef& record);
    void openReturnFlow(const RecordRef& record);
    void adoptSendFlow(Ref<SendFlow> flow, const RecordRef& openRecord);
    void sendOrPark(const RecordRef& message);
    void sendMessage(const RecordRef& message);
    void cancel(const QFRtmfpMessageRecord& record);
    void modifyFlowSession(QFRtmfpMessageRecord& record);
    void closeSendFlow(QFRtmfpMessageRecord& record);
    void closeRecvFlow(QFRtmfpMessageRecord& record);

    SendFlow* findSendFlow(const std::string& flowGuid) const;
    RecvFlow* findRecvFlow(const std::string& flowGuid) const;
    QFSendFlowState forgetSendFlow(const SendFlow& flow);
    void forgetRecvFlow(const RecvFlow& flow);
    void failParked(const std::string& flowGuid);

    QFRtmfpNotifyPipe& pipe_;
    const CompletionHandler handler_;
    Instance* instance_ = nullptr;

    /// Every open flow.
    std::unordered_map<const SendFlow*, QFSendFlowState> sendStates_;
    std::unordered_map<const RecvFlow*, QFRecvFlowState> recvStates_;
    /// By GUID.
    std::unordered_map<std::string, SendFlow*> sendFlows_;
    std::unordered_map<std::string, RecvFlow*> recvFlows_;

    OpenMessages messages_;
    std::vector<RecordRef> pendingCloses_;
};

}  // namespace qf::rtmfp
