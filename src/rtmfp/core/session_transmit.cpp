// What a session sends and when: filling packets, acknowledging, and recovering from loss.

#include "rtmfp/core/instance.h"
#include "rtmfp/core/recv_flow.h"
#include "rtmfp/core/send_flow.h"
#include "rtmfp/core/session.h"

namespace qf::rtmfp {
namespace {

constexpr size_t kPacketCapacity = 1195;
/// Data packets that may follow one another without an acknowledgement in between.
constexpr uint32_t kLongestBurst = 6;
constexpr Duration kAckDelay = 200;
/// A fragment is lost once later ones have been acknowledged this often.
constexpr uint32_t kLossThreshold = 3;

}  // namespace

void Session::prepareHeaderFlags(PacketBuilder& packet, bool countsAsActivity) {
    const Time now = instance_.getCurrentTime();
    if (const auto echo = roundTrip_.takeEcho(now)) packet.setEcho(*echo);
    packet.setMode(isInitiator_ ? PacketMode::initiator : PacketMode::responder);

    const uint32_t receiving = instance_.timeCriticalSessions().receiving;
    if (receiving > (timeCriticalSent_.isOpen() ? 1 : 0)) packet.addFlags(packet_flag::kTimeCriticalReverse);
    if (countsAsActivity) lastActivity_ = now;
}

SendResult Session::onInterfaceWritable(InterfaceID interface, Priority priority) {
    if (!isOpen() || interface != peer_.interface) return SendResult::nothingSent;

    PacketBuilder& packet = instance_.packetBuilder();
    packet.startPacket(kPacketCapacity);
    if (ackNow_) writeAcks(packet);
    // Acknowledgements that could have waited ride along with data.
    if (writeFlowData(packet, priority) && !ackNow_) writeAcks(packet);
    if (flowsToAcknowledge_.empty()) ackNow_ = userDataSinceAck_ = false;
    if (packet.chunkAreaLength() == 0) return SendResult::nothingSent;

    prepareHeaderFlags(packet, true);
    instance_.sendPacket(packet.finishPacket(instance_.getCurrentTime()), *key_, farSessionID_, peer_);
    return SendResult::sentAndHasMore;
}

bool Session::writeFlowData(PacketBuilder& packet, Priority priority) {
    if (!mayPutDataInFlight() || dataPacketsSinceAck_ >= kLongestBurst) return false;

    for (auto& ready = readyFlows_[priority]; !ready.empty(); ready.pop_front()) {
        switch (ready.front()->transmit(packet, instance_.getCurrentTime())) {
            case SendFlow::Transmitted::nothing: ready.front()->setReady(false); break;
            case SendFlow::Transmitted::noRoom: return false;
            case SendFlow::Transmitted::data:
                ready.push_back(std::move(ready.front()));
                ready.pop_front();
                ++transmissionCounter_;
                ++dataPacketsSinceAck_;
                lossSeen_ = false;
                armRetransmitTimer();
                return true;
        }
    }
    return false;
}

void Session::scheduleFlow(SendFlow& flow) {
    if (!isOpen()) return;
    if (!flow.setReady(true)) readyFlows_[flow.priority()].emplace_back(&flow);
    if (mayPutDataInFlight()) requestTransmitAll();
}

void Session::requestTransmit(Priority priority) {
    instance_.enqueueTransmit(*this, priority, peer_.interface);
}

void Session::requestTransmitAll() {
    for (Priority priority = kPriorityCount; priority-- > 0;) {
        if (!readyFlows_[priority].empty()) requestTransmit(priority);
    }
}

void Session::writeAcks(PacketBuilder& packet) {
    while (!flowsToAcknowledge_.empty() && flowsToAcknowledge_.begin()->second->writeAckWithException(packet)) {
        flowsToAcknowledge_.erase(flowsToAcknowledge_.begin());
    }
    lastAckTime_ = instance_.getCurrentTime();
}

void Session::scheduleAck(RecvFlow& flow) {
    if (!isOpen()) return;
    flowsToAcknowledge_[flow.flowID()] = Ref<RecvFlow>(&flow);
    requestAck();
}

void Session::requestAck() {
    if (ackNow_) {
        requestTransmit(kControlPriority);
    } else if (!ackTimer_.isRunning()) {
        lastAckTime_ = instance_.getCurrentTime() - 1;
        ackTimer_ = instance_.scheduleMethod(this, &Session::onAckTimer, kAckDelay);
    }
}

void Session::onAckTimer(Time now) {
    if (timeIsBefore(now, lastAckTime_ + kAckDelay)) {
        ackTimer_->setNextFireTime(lastAckTime_ + kAckDelay);
    } else if (!flowsToAcknowledge_.empty()) {
        acknowledgeNow();
        requestAck();
    }
}

/// Every second packet with user data is acknowledged at once.
void Session::onUserDataPacket() {
    if (std::exchange(userDataSinceAck_, true) && !ackNow_ && !flowsToAcknowledge_.empty()) {
        acknowledgeNow();
        requestAck();
    }
}

void Session::noteTimeCriticalFlags(const ReceivedPacket& packet, Time now) {
    if (packet.flags & packet_flag::kTimeCritical) timeCriticalReceived_.mark(now);
    if (packet.flags & packet_flag::kTimeCriticalReverse) {
        lastTCRReceived_ = now;
    } else if (lastTCRReceived_ && now - *lastTCRReceived_ >= TimeCriticalWindow::kLength) {
        lastTCRReceived_.reset();
    }
}

Temper Session::temper() const {
    if (timeCriticalSent_.isOpen()) return Temper::timeCritical;
    const bool mayGrowAggressively = !lastTCRReceived_ && instance_.timeCriticalSessions().sending == 0;
    return mayGrowAggressively ? Temper::aggressive : Temper::yielding;
}

void Session::addOutstanding(SendData& fragment) {
    fragment.outstandingNode = outstanding_.appendObject(&fragment, fragment.outstandingSize());
    fragment.transmissionNumber = transmissionCounter_;
    fragment.lossCount = 0;
}

void Session::removeOutstanding(SendData& fragment) {
    outstanding_.removeObject(std::exchange(fragment.outstandingNode, kNoNode));
}

void Session::onAcksProcessed(uint64_t highestTransmission, uint32_t inFlightBefore) {
    pingOutstanding_ = false;
    dataPacketsSinceAck_ = 0;

    bool anyOvertaken = false;
    bool anyLost = false;
    for (Node node = outstanding_.first(); node != kNoNode;) {
        SendData& fragment = *outstanding_[node];
        if (fragment.transmissionNumber > highestTransmission) break;
        node = outstanding_.next(node);
        anyOvertaken = true;
        if (++fragment.lossCount >= kLossThreshold) {
            anyLost = true;
            fragment.flow->onLoss(fragment);
        }
    }

    if (anyLost) {
        lossSeen_ = true;
        congestionWindow_.onLoss(inFlightBefore, temper());
    } else if (!anyOvertaken) {
        congestionWindow_.onProgress(inFlightBefore, outstanding_.sum(), temper());
    }
    requestTransmitAll();
    armRetransmitTimer();
    unansweredSince_.reset();
}

void Session::armRetransmitTimer() {
    const Time now = instance_.getCurrentTime();
    retransmitDeadline_ = now + roundTrip_.rto();
    // A later deadline, the usual case, leaves the timer alone: it moves itself when it fires.
    if (!retransmitTimer_.isRunning()) {
        retransmitTimer_ = instance_.scheduleMethod(this, &Session::onRetransmitTimer, roundTrip_.rto());
    } else if (timeIsBefore(retransmitDeadline_, retransmitTimer_->fireTime())) {
        retransmitTimer_->setNextFireTime(retransmitDeadline_);
    }
    if (!unansweredSince_) unansweredSince_ = now;
}

void Session::onExceptionReportAnswered() {
    if (outstanding_.isEmpty() && !pingOutstanding_) unansweredSince_.reset();
}

void Session::onRetransmitTimer(Time now) {
    if (unansweredSince_ && now - *unansweredSince_ >= limits_.noProgressLimit) return close(CloseReason::local);
    if (timeIsBefore(now, retransmitDeadline_)) {
        retransmitTimer_->setNextFireTime(retransmitDeadline_);
        return;
    }

    retransmitTimer_.cancel();
    congestionWindow_.onTimeout(!outstanding_.isEmpty());
    roundTrip_.backOff();
    // A burst that was lost whole will never be acknowledged, and must not bar its own repetition.
    dataPacketsSinceAck_ = 0;
    while (!outstanding_.isEmpty()) {
        SendData& fragment = *outstanding_[outstanding_.first()];
        fragment.flow->onLoss(fragment);
    }
    if (pingOutstanding_) sendKeepalive();
}

}  // namespace qf::rtmfp
