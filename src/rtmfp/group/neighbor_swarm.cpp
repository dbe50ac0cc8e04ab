// The control flows, on which two neighbours offer, request and serve numbered objects.

#include "rtmfp/core/instance.h"
#include "rtmfp/group/group.h"
#include "rtmfp/group/have_messages.h"

namespace qf::rtmfp {
namespace {

constexpr size_t kMostOutstanding = 4;
constexpr uint64_t kDenialsBeforeChoke = 3;
constexpr int32_t kLingerPeriod = 30'000;
/// Bytes per second below which the answers of a closed neighbour are not worth waiting for.
constexpr double kSlowestLingerRate = 128;

}  // namespace

bool Neighbor::ensureControlFlow() {
    if (controlSend_) return false;
    controlSend_ = openReturnFlow(GroupRole::control, kSwarmPriority, this);
    if (!controlSend_) return false;
    sendHaveSet();
    updateInterest();
    return true;
}

void Neighbor::onControlMessage(Bytes message) {
    ByteReader in(message);
    switch (readMessageType<SwarmMessage>(in)) {
        case SwarmMessage::have: return onHaveMessage(true, in.rest());
        case SwarmMessage::haveNoLonger: return onHaveMessage(false, in.rest());
        case SwarmMessage::interested: peerInterested_ = true; return;
        case SwarmMessage::notInterested: peerInterested_ = false; return;
        case SwarmMessage::choke: unchokedByPeer_ = false; return;
        case SwarmMessage::unchoke: unchokedByPeer_ = true; return requestMore();
        case SwarmMessage::data: return onData(in);
        case SwarmMessage::denied: return onDenied(in);
        case SwarmMessage::request: return onRequest(in);
    }
}

void Neighbor::sendHaveSet() {
    controlSend_->write(encodeHaveSet(group_->have()));
}

void Neighbor::sendHaveUpdate(uint64_t start, uint64_t end, bool removed) {
    if (!ensureControlFlow() && controlSend_) controlSend_->write(encodeHaveUpdate({start, end}, removed));
}

void Neighbor::onHaveMessage(bool added, Bytes payload) {
    const IndexSet indices = parseHaveSet(payload);
    added ? peerHas_.addIndexSet(indices) : peerHas_.removeIndexSet(indices);
    if (interested_ != added) updateInterest();
    requestMore();
}

bool Neighbor::isInterestedInPeer() const {
    const std::vector<Range>& wanted = group_->wanted().ranges();
    return std::any_of(wanted.begin(), wanted.end(), [&](const Range& range) {
        const auto offered = peerHas_.firstIndexFrom(range.start);
        return offered && *offered <= range.end;
    });
}

void Neighbor::reviewInterest(bool grown) {
    if (!ensureControlFlow() && interested_ != grown) updateInterest();
}

void Neighbor::setInterest(bool interested) {
    if (interested == interested_ || ensureControlFlow() || !controlSend_) return;
    controlSend_->write(makeMessage(interested ? SwarmMessage::interested : SwarmMessage::notInterested));
    interested_ = interested;
}

bool Neighbor::mayRequest() const {
    return unchokedByPeer_ && controlSend_ && interested_ && outstanding_.size() < kMostOutstanding;
}

void Neighbor::requestMore() {
    if (!mayRequest()) return;
    group_->refreshAvailability();

    // Each question to the listener may change what is wanted, or close this neighbour.
    IndexSet candidates = group_->requestCandidates(peerHas_);
    while (mayRequest() && !candidates.isEmpty()) {
        const uint64_t index = group_->pickIndex(candidates);
        candidates.removeIndex(index);
        if (!group_->needsRequest(index)) {
            candidates = group_->requestCandidates(candidates);
        } else if (group_->confirmRequest(index) && mayRequest() && group_->needsRequest(index)) {
            controlSend_->write(makeMessage(SwarmMessage::request, index));
            outstanding_.insert(index);
            group_->markRequested(index);
        }
    }
}

void Neighbor::onData(ByteReader in) {
    const auto index = parseVLU64(in);
    if (!index || outstanding_.erase(*index) == 0) return;
    group_->onIndexData(*index, in.rest());
    requestMore();
}

void Neighbor::onDenied(ByteReader in) {
    const auto index = parseVLU64(in);
    if (index && outstanding_.erase(*index) > 0) group_->onIndexUnavailable(*index, this);
}

void Neighbor::abandonRequests() {
    unchokedByPeer_ = false;
    for (const uint64_t index : std::exchange(outstanding_, {})) group_->onIndexUnavailable(index, this);
}

void Neighbor::onRequest(ByteReader in) {
    const auto index = parseVLU64(in);
    if (!index) return;
    if (!unchokingPeer_) return sendDenyIndex(*index);
    peerRequests_.push_back(*index);
    if (!awaitingListener_) controlSend_->notifyWhenWritable();
}

bool Neighbor::serveNextRequest() {
    if (peerRequests_.empty()) {
        awaitingListener_ = false;
        return false;
    }
    const auto request = makeRef<SwarmRequest>(*this, peerRequests_.front());
    peerRequests_.pop_front();
    group_->offerRequest(request);
    awaitingListener_ = !request->isDenied();
    return request->isDenied();
}

void Neighbor::sendDenyIndex(uint64_t index) {
    if (!controlSend_) return;
    controlSend_->write(makeMessage(SwarmMessage::denied, index));
    if (++denyCount_ >= kDenialsBeforeChoke) choke();
    awaitingListener_ = false;
    controlSend_->notifyWhenWritable();
}

void Neighbor::choke() {
    if (!std::exchange(unchokingPeer_, false)) return;
    controlSend_->write(makeMessage(SwarmMessage::choke));
    for (const uint64_t index : std::exchange(peerRequests_, {})) sendDenyIndex(index);
}

void Neighbor::unchoke() {
    if (unchokingPeer_) return;
    ensureControlFlow();
    if (!controlSend_) return;
    controlSend_->write(makeMessage(SwarmMessage::unchoke));
    unchokingPeer_ = true;
    denyCount_ = 0;
}

void Neighbor::drawOptimismRank() {
    optimismRank_ = group_->manager().nextRandom();
}

bool Neighbor::awaitsAnswers() const {
    return !outstanding_.empty() && !group_->isClosed();
}

void Neighbor::closeSwarm() {
    dropFlow(controlSend_);
    unchokingPeer_ = false;
    peerRequests_.clear();

    if (!awaitsAnswers()) {
        dropFlow(controlRecv_);
        abandonRequests();
    } else if (controlRecv_->isOpen()) {
        // The timer keeps the neighbour alive for as long as its flow can deliver.
        group_->instance().scheduleCallbackTimer(
            kLingerPeriod, kLingerPeriod,
            [self = Ref<Neighbor>(this)](Timer& timer, Time) { self->onLingerTimer(timer); });
    }
}

void Neighbor::onLingerTimer(Timer& timer) {
    if (awaitsAnswers() && controlRecv_->isOpen() && recvRate() >= kSlowestLingerRate) return;
    timer.cancel();
    dropFlow(controlRecv_);
    abandonRequests();
}

}  // namespace qf::rtmfp
