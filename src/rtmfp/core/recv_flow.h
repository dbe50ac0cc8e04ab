#pragma once

#include "rtmfp/core/flow.h"
#include "rtmfp/core/reassembly.h"
#include "rtmfp/util/index_set.h"

namespace qf::rtmfp {

enum class ReceiveMode {
    inOrder,
    /// Each message as soon as it is whole.
    onArrival,
    /// Nothing is delivered, and the sender is stopped when the buffer is full.
    hold,
};

/// The receiving end of a peer's flow. The user meets it in `IAPIAdapter::onRecvFlow`; its session holds it until well
/// after the last message.
class RecvFlow final : public Flow {
public:
    RecvFlow(Session& session, uint64_t flowID, Ref<SendFlow> associated, std::string metadata);
    ~RecvFlow() override;

    bool isOpen() const override { return state_ == State::open; }
    /// Rejects the flow; the sender is told.
    void close() override;
    void notifyUser() override;

    /// Opens a new flow. A message larger than the capacity still arrives, only slowly.
    bool accept(uint32_t bufferCapacity, void* userState, ReceiveMode mode);
    /// What was held back is delivered after this call has returned.
    void setReceiveMode(ReceiveMode mode);

    const std::string& metadata() const { return metadata_; }
    /// The sender's number for the flow.
    uint64_t flowID() const { return flowID_; }
    /// The send flow that this flow answers, while that is open.
    SendFlow* associatedSendFlow() const;
    uint64_t bufferedBytes() const { return reassembly_.bufferedBytes(); }

    // For the session.

    /// False for data beyond the flow's end, which is not to be acknowledged.
    bool onData(const UserData& data, Time now);
    /// False when it does not fit.
    bool writeAckWithException(PacketBuilder& packet);
    void closeAndNotify();

private:
    enum class State { offered, open, closed };

    bool hasReceived(uint64_t number) const { return number <= cumulativeAck_ || received_.contains(number); }
    bool hasGaps() const { return !received_.isEmpty(); }
    void advanceForwardSequence(uint64_t forwardSequenceNumber, Time now);
    void becomeComplete();
    void onLingerTimer(Time now);

    void deliver(std::optional<uint64_t> newMessage);
    bool deliverMessage(const std::optional<Reassembly::Run>& run);
    void runDelivery();

    uint32_t blocksAvailable() const;
    bool writeAck(PacketBuilder& packet);
    Data exceptionReport() const;
    void onExceptionReportTimer(Time now);

    const uint64_t flowID_;
    const std::string metadata_;
    const Ref<SendFlow> associated_;
    State state_ = State::offered;
    ReceiveMode mode_ = ReceiveMode::inOrder;
    uint32_t bufferCapacity_ = 0;
    uint32_t blocksAdvertised_ = 0;

    /// Everything up to here has arrived, or was given up by the sender.
    uint64_t cumulativeAck_ = 0;
    /// What has arrived beyond that.
    IndexSet received_;
    std::optional<uint64_t> finalSequenceNumber_;
    /// The final mark and all before it have arrived.
    bool complete_ = false;
    Reassembly reassembly_;

    /// Runs until the sender is heard from again; after that, reports travel with the acknowledgements.
    ScopedTimer exceptionReportTimer_;
    /// Keeps a complete flow known, to acknowledge late duplicates.
    ScopedTimer lingerTimer_;
};

}  // namespace qf::rtmfp
