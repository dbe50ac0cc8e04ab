/*
 * Takes in the data of one incoming flow, tracks which sequence numbers have arrived, delivers
 * messages to the user and writes the acknowledgements. `onData` records a fragment, moves the
 * cumulative acknowledgement forward, checks for completion and then delivers; the later steps
 * rely on the earlier ones. Messages reach the user only while the flow is open, yet numbers are
 * tracked in every state, so acknowledging goes on after a close.
 */
#include "rtmfp/core/recv_flow.h"

#include <algorithm>

#include "rtmfp/core/instance.h"
#include "rtmfp/core/send_flow.h"
#include "rtmfp/core/session.h"

namespace qf::rtmfp {
namespace {

constexpr Duration kLinger = 120'000;
/// The only reason that this end ever gives for a rejection.
constexpr uint64_t kExceptionCode = 0;

}  // namespace

RecvFlow::RecvFlow(Session& session, uint64_t flowID, Ref<SendFlow> associated, std::string metadata)
    : Flow(session.instance(), nullptr),
      flowID_(flowID),
      metadata_(std::move(metadata)),
      associated_(std::move(associated)) {
    session_ = Ref<Session>(&session);
}

RecvFlow::~RecvFlow() = default;

SendFlow* RecvFlow::associatedSendFlow() const {
    return associated_ && associated_->isOpen() ? associated_.get() : nullptr;
}

bool RecvFlow::accept(uint32_t bufferCapacity, void* userState, ReceiveMode mode) {
    if (state_ != State::offered || !hasOpenSession()) return false;
    bufferCapacity_ = bufferCapacity;
    setUserState(userState);
    mode_ = mode;
    state_ = State::open;
    return true;
}

void RecvFlow::setReceiveMode(ReceiveMode mode) {
    mode_ = mode;
    if (isOpen()) instance_.postWork([self = Ref<RecvFlow>(this)] { self->runDelivery(); });
}

void RecvFlow::notifyUser() {
    if (isOpen()) apiAdapter().onRecvFlowNotify(*this, userState());
}

void RecvFlow::close() {
    // Only an open flow that is still incomplete owes the sender a report; a second close finds
    // the state changed and does nothing.
    if (std::exchange(state_, State::closed) == State::open && !complete_ && hasOpenSession()) {
        exceptionReportTimer_ = instance_.scheduleMethod(this, &RecvFlow::onExceptionReportTimer, 0);
    }
}

void RecvFlow::closeAndNotify() {
    exceptionReportTimer_.cancel();
    lingerTimer_.cancel();
    if (!isOpen()) return;
    close();
    apiAdapter().onRecvFlowClosed(*this, userState(), RecvFlowEnd::sessionClosed);
}

bool RecvFlow::onData(const UserData& data, Time now) {
    const uint64_t number = data.sequenceNumber;
    // With few blocks advertised the sender may be waiting for room, so the acknowledgement is not
    // delayed. The count starts at 0, so this holds for a flow's first data too.
    if (hasGaps() || blocksAdvertised_ < 2) session_->acknowledgeNow();
    if (finalSequenceNumber_ && number > *finalSequenceNumber_) return false;

    std::optional<uint64_t> newMessage;
    if (hasReceived(number)) {
        session_->acknowledgeNow();
    } else if (!data.isAbandoned() || data.isFinal()) {
        received_.addIndex(number);
        recordTransfer(data.bytes.size(), 1, 0, now);
        if (isOpen()) {
            if (const auto run = reassembly_.addFragment(data); run.isMessage()) newMessage = run.first;
        }
    }
    advanceForwardSequence(data.forwardSequenceNumber, now);

    if (data.isFinal() && !finalSequenceNumber_) {
        finalSequenceNumber_ = number;
        session_->acknowledgeNow();
    }
    if (finalSequenceNumber_ && !hasGaps() && !complete_) becomeComplete();

    deliver(newMessage);
    // The sender has been heard, so a rejection now goes out ahead of the acknowledgement instead
    // of on the timer.
    if (!isOpen()) {
        exceptionReportTimer_.cancel();
        session_->onExceptionReportAnswered();
    }
    if (!isOpen() || hasGaps()) session_->acknowledgeNow();
    return true;
}

void RecvFlow::advanceForwardSequence(uint64_t forwardSequenceNumber, Time now) {
    if (forwardSequenceNumber > cumulativeAck_) {
        // Numbers skipped without having arrived count as lost: going from 3 to 6 with 5 and 6
        // received gives 6 - 3 - 2 = 1, for number 4.
        const uint64_t receivedBefore = received_.count();
        received_.removeRange(0, forwardSequenceNumber);
        const uint64_t arrived = receivedBefore - received_.count();
        recordTransfer(0, 0, forwardSequenceNumber - cumulativeAck_ - arrived, now);
        cumulativeAck_ = forwardSequenceNumber;
    }
    // A range that now touches the acknowledged part is absorbed: at 3, with 4 to 5 and 7
    // received, this moves to 5 and leaves 7. So a remaining range starts at least two above
    // `cumulativeAck_`.
    if (hasGaps() && received_.firstIndex() - 1 == cumulativeAck_) {
        cumulativeAck_ = received_.ranges().front().end;
        received_.removeRange(0, cumulativeAck_);
    }
}

void RecvFlow::becomeComplete() {
    complete_ = true;
    lingerTimer_ = instance_.scheduleMethod(this, &RecvFlow::onLingerTimer, kLinger);
    session_->flowRemoved();
}

void RecvFlow::onLingerTimer(Time) {
    // A flow that is still held back stays, so that its user hears of the session's end.
    if (isOpen()) {
        lingerTimer_->setNextFireTime(lingerTimer_->fireTime() + kLinger);
    } else {
        session_->removeRecvFlow(flowID_);
    }
}

void RecvFlow::deliver(std::optional<uint64_t> newMessage) {
    while (deliverMessage(reassembly_.firstRun())) continue;
    // The loop stops at the first run that must wait; a message just made whole beyond it can
    // still go out in `onArrival` mode. If the loop has delivered it already, `runAt` finds
    // nothing.
    if (newMessage) deliverMessage(reassembly_.runAt(*newMessage));

    if (isOpen() && complete_ && reassembly_.isEmpty()) {
        close();
        apiAdapter().onRecvFlowClosed(*this, userState(), RecvFlowEnd::complete);
    }
}

/// True when the run has left the buffer, delivered or not.
bool RecvFlow::deliverMessage(const std::optional<Reassembly::Run>& run) {
    if (!run || !isOpen() || mode_ == ReceiveMode::hold) return false;

    if (!run->isMessage()) {
        // Once the acknowledgement has passed the number after the run without a join, that
        // fragment was given up. A run that ends at the acknowledgement and holds its message's
        // end lacks the start, which will not come either.
        const bool restGivenUp = run->last < cumulativeAck_ || (run->last == cumulativeAck_ && run->endsMessage);
        if (restGivenUp || complete_) reassembly_.take(*run);
        return restGivenUp || complete_;
    }
    if (run->first > cumulativeAck_ && mode_ != ReceiveMode::onArrival) return false;

    const Data message = reassembly_.take(*run);
    if (!run->abandoned) {
        apiAdapter().onRecvFlowMessage(*this, userState(), message, run->first, run->last - run->first + 1);
    }
    return true;
}

void RecvFlow::runDelivery() {
    const uint64_t before = bufferedBytes();
    deliver(std::nullopt);
    if (bufferedBytes() == before) return;
    session_->acknowledgeNow();
    session_->scheduleAck(*this);
}

uint32_t RecvFlow::blocksAvailable() const {
    if (bufferCapacity_ == 0) return 0;
    // Capacity rounds up and use rounds down: 1500 bytes make 2 blocks, and 1100 buffered take 1,
    // so 1 is offered. The 64-bit sum keeps a capacity near the top of its range from wrapping.
    const uint64_t capacity =
        std::min<uint64_t>(uint64_t{bufferCapacity_} + kBufferBlock - 1, UINT32_MAX) / kBufferBlock;
    const uint64_t used = bufferedBytes() / kBufferBlock;
    if (capacity > used) return static_cast<uint32_t>(capacity - used);
    // A message that is larger than the buffer could otherwise never be completed.
    return mode_ == ReceiveMode::hold ? 0 : 1;
}

bool RecvFlow::writeAckWithException(PacketBuilder& packet) {
    if (!isOpen() && !complete_ &&
        !(packet.startChunk(ChunkType::flowException) && packet.appendChunkBytes(exceptionReport()))) {
        packet.dropCurrentChunk();
        return false;
    }
    return writeAck(packet);
}

bool RecvFlow::writeAck(PacketBuilder& packet) {
    const uint32_t blocks = blocksAvailable();
    if (!packet.startChunk(ChunkType::ackRanges) || !packet.appendChunkVLU(flowID_) || !packet.appendChunkVLU(blocks) ||
        !packet.appendChunkVLU(cumulativeAck_)) {
        packet.dropCurrentChunk();
        return false;
    }
    blocksAdvertised_ = blocks;

    // As many values as fit, even half a pair: the sender reads what is complete.
    uint64_t previousEnd = cumulativeAck_;
    for (const Range& range : received_.ranges()) {
        // Both values are sent less one, as neither count can be zero: at 5 with 8 to 9 received,
        // the gap 6 to 7 and the range each give 1.
        if (!packet.appendChunkVLU(range.start - previousEnd - 2) || !packet.appendChunkVLU(range.end - range.start))
            break;
        previousEnd = range.end;
    }
    return true;
}

Data RecvFlow::exceptionReport() const {
    Data payload;
    appendVLU(payload, flowID_);
    appendVLU(payload, kExceptionCode);
    return payload;
}

void RecvFlow::onExceptionReportTimer(Time now) {
    session_->queueControlChunk(ChunkType::flowException, exceptionReport());
    // Repeats every two timeouts until `onData` hears from the sender and cancels the timer.
    exceptionReportTimer_->setNextFireTime(now + 2 * session_->roundTrip().rto());
    session_->armRetransmitTimer();
}

}  // namespace qf::rtmfp
