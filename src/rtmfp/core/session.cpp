// The open session: its flows, its timers and its end.

#include "rtmfp/core/session.h"

#include "rtmfp/core/instance.h"
#include "rtmfp/core/recv_flow.h"
#include "rtmfp/core/send_flow.h"

namespace qf::rtmfp {
namespace {

constexpr size_t kFragmentedPacketLimit = 4;
constexpr Duration kKeepaliveCheckPeriod = 5000;
constexpr Duration kCloseRequestPeriod = 5000;
constexpr Duration kClosedByPeerLinger = 19'000;

}  // namespace

Session::Session(Instance& instance)
    : ISession(instance, kFragmentedPacketLimit),
      limits_(instance.settings.sessionDefaults),
      timeCriticalSent_(instance, instance.timeCriticalSessions().sending),
      timeCriticalReceived_(instance, instance.timeCriticalSessions().receiving),
      lastActivity_(instance.getCurrentTime() - 1) {}

Session::~Session() = default;

const CryptoKey& Session::getCryptoKey() const {
    return keyEstablished_ ? *key_ : ISession::getCryptoKey();
}

void Session::queueControlChunk(ChunkType type, Data payload) {
    instance_.queueChunk({type, std::move(payload), peer_, farSessionID_, Ref<Session>(this), true});
}

void Session::onOpened() {
    state_ = State::open;
    keyEstablished_ = true;
    openedAt_ = instance_.getCurrentTime();
    instance_.sessions().setSessionForAddress(peer_.address, *this);
    instance_.sessions().addSessionForEPD(*epd_, *this);

    startNoFlowsTimer();
    keepaliveTimer_ =
        instance_.scheduleMethod(this, &Session::onKeepaliveTimer, limits_.keepaliveInterval, kKeepaliveCheckPeriod);
    instance_.offerSessionToFlows(*this, nullptr);
}

void Session::flowAdded() {
    ++flowCount_;
    noFlowsTimer_.cancel();
}

void Session::flowRemoved() {
    if (--flowCount_ > 0) return;
    if (state_ == State::opening) close(CloseReason::abort);
    if (isOpen()) startNoFlowsTimer();
}

Node Session::addSendFlow(SendFlow& flow) {
    return sendFlows_.appendObject(Ref<SendFlow>(&flow));
}

void Session::removeSendFlow(Node flowID) {
    sendFlows_.removeObject(flowID);
}

void Session::removeRecvFlow(uint64_t flowID) {
    recvFlows_.erase(flowID);
}

void Session::startNoFlowsTimer() {
    noFlowsTimer_ = instance_.scheduleMethod(this, &Session::onNoFlowsTimer, limits_.noFlowsLimit);
}

void Session::onNoFlowsTimer(Time) {
    if (flowCount_ == 0) close(CloseReason::local);
}

void Session::setNoFlowsLimit(Duration limit) {
    if (noFlowsTimer_.isRunning()) {
        noFlowsTimer_->setNextFireTime(noFlowsTimer_->fireTime() - limits_.noFlowsLimit + limit);
    }
    limits_.noFlowsLimit = limit;
}

void Session::setKeepaliveInterval(Duration interval) {
    limits_.keepaliveInterval = interval;
    if (keepaliveTimer_.isRunning()) keepaliveTimer_->setNextFireTime(instance_.getCurrentTime());
}

void Session::onKeepaliveTimer(Time now) {
    const Time deadline = (retransmitTimer_.isRunning() ? now : lastActivity_) + limits_.keepaliveInterval;
    if (timeIsBefore(now, deadline)) {
        keepaliveTimer_->setNextFireTime(deadline);
    } else {
        sendKeepalive();
    }
}

void Session::sendKeepalive() {
    queueControlChunk(ChunkType::ping);
    pingOutstanding_ = true;
    armRetransmitTimer();
}

Session::State Session::stateAfterClose(CloseReason reason) const {
    if (state_ < State::open) return State::failed;
    if (reason == CloseReason::local) return State::closing;
    return reason == CloseReason::closeRequestReceived ? State::closedByPeer : State::closed;
}

void Session::close(CloseReason reason) {
    if (state_ > State::open && reason != CloseReason::abort) return;
    const Ref<Session> self(this);

    if (reason == CloseReason::abort && (isOpen() || state_ == State::closing)) queueControlChunk(ChunkType::closeAck);
    state_ = stateAfterClose(reason);
    leaveIndexes();
    for (ScopedTimer* timer : {&noFlowsTimer_, &keepaliveTimer_, &ackTimer_, &retransmitTimer_}) timer->cancel();
    closeFlows();

    // The user has been called meanwhile, and may have aborted the session.
    if (state_ == State::closing) {
        closeRequestTimer_ = instance_.scheduleMethod(this, &Session::onCloseRequestTimer, 0, kCloseRequestPeriod);
        closeFinalTimer_ = instance_.scheduleMethod(this, &Session::onCloseFinalTimer, limits_.closeLinger);
    } else if (state_ == State::closedByPeer) {
        closeFinalTimer_ = instance_.scheduleMethod(this, &Session::onCloseFinalTimer, kClosedByPeerLinger);
    } else {
        detach();
    }
}

void Session::closeFlows() {
    while (!outstanding_.isEmpty()) removeOutstanding(*outstanding_[outstanding_.first()]);
    flowsToAcknowledge_.clear();
    for (auto& ready : readyFlows_) ready.clear();
    instance_.withdrawSessionFromFlows(*this);

    for (const auto& [flowID, flow] : std::exchange(recvFlows_, {})) flow->closeAndNotify();
    while (const auto flow = sendFlows_.removeObject(sendFlows_.first())) (*flow)->onSessionClosed();
}

void Session::onCloseRequestTimer(Time) {
    queueControlChunk(ChunkType::closeRequest);
}

void Session::onCloseFinalTimer(Time) {
    state_ = State::closed;
    detach();
}

void Session::leaveIndexes() {
    endHandshake();
    instance_.sessions().removeSessionForAddress(peer_.address, *this);
    if (epd_) instance_.sessions().removeSessionForEPD(*epd_, *this);
}

void Session::detach() {
    if (sessionID_ == kNoSessionID) return;
    closeRequestTimer_.cancel();
    closeFinalTimer_.cancel();
    timeCriticalSent_.close();
    timeCriticalReceived_.close();
    instance_.sessions().remove(std::exchange(sessionID_, kNoSessionID));
    instance_.checkShutdownComplete();
}

}  // namespace qf::rtmfp
