/*
 * Represents one neighbour within one multicast stream, through a control flow and a data flow in
 * each direction. Control messages from the peer update what it holds, which pushes it wants and
 * its low water mark, while requests and fragments are passed on to the stream. The stream in turn
 * uses this class to send maps, requests and fragments. `ensureControlFlow` has to succeed first:
 * without that flow, maps, requests and push changes aren't sent. The outgoing data flow is opened
 * with the first fragment and depends on the peer's control flow.
 */
#include "rtmfp/group/multicast_neighbor.h"

#include "rtmfp/group/group.h"
#include "rtmfp/group/have_messages.h"
#include "rtmfp/group/multicast_stream.h"

namespace qf::rtmfp {
namespace {

constexpr Duration kRateWindow = 5000;
constexpr Duration kUnknownRoundTrip = 0x20000;
/// How long a request, or beyond one round trip a fragment, is worth sending.
constexpr Duration kMessageLifetime = 1000;

}  // namespace

MulticastNeighbor::MulticastNeighbor(MulticastStream& stream, Neighbor& neighbor)
    : stream_(&stream), neighbor_(&neighbor) {}

MulticastNeighbor::~MulticastNeighbor() = default;

void MulticastNeighbor::close() {
    // Marked closed before any flow is dropped, so a call that comes back in the meantime can
    // neither open a control flow nor attach one.
    if (std::exchange(closed_, true)) return;
    // Keeps the object alive until the end, even if the stream gives up the last other reference
    // in `removeNeighbor`.
    const Ref<MulticastNeighbor> self(this);
    dropFlow(controlSend_);
    dropFlow(controlRecv_);
    dropFlow(dataSend_);
    dropFlow(dataRecv_);
    stream_->removeNeighbor(*this);
}

void MulticastNeighbor::applyRateWindow(Flow& flow) const {
    flow.setRateWindow(kRateWindow);
}

bool MulticastNeighbor::ensureControlFlow() {
    if (controlSend_) return true;
    if (!closed_) controlSend_ = neighbor_->openReturnFlow(GroupRole::multicastControl, kMulticastPriority, this);
    if (!controlSend_) return false;
    applyRateWindow(*controlSend_);
    // The descriptor goes out as soon as the flow exists, ahead of any map or request.
    controlSend_->write(stream_->descriptorBytes());
    return true;
}

bool MulticastNeighbor::attachControlRecvFlow(RecvFlow& flow) {
    if (closed_ || !fillSlot(controlRecv_, flow)) return false;
    assignRole(flow, GroupRole::multicastControl, this);
    applyRateWindow(flow);
    return true;
}

bool MulticastNeighbor::attachDataRecvFlow(RecvFlow& flow) {
    if (closed_ || !fillSlot(dataRecv_, flow)) return false;
    applyRateWindow(flow);
    return true;
}

void MulticastNeighbor::onControlMessage(Bytes message) {
    ByteReader in(message);
    switch (readMessageType<MulticastMessage>(in)) {
        case MulticastMessage::haveMap: return onHaveMap(in.rest());
        case MulticastMessage::pushMap: return pushMap_.setBytes(in.rest());
        case MulticastMessage::lowWater:
            // A message without a number keeps the known mark but still asks for a fresh map; a
            // malformed number does neither.
            if (const auto lowWater = in.atEnd() ? peerLowWater_ : parseVLU64(in)) {
                peerLowWater_ = *lowWater;
                stream_->sendHaveMapTo(*this);
            }
            return;
        case MulticastMessage::request:
            if (const auto sequenceNumber = parseVLU64(in)) stream_->serveFragment(*this, *sequenceNumber);
            return;
        default: return;
    }
}

void MulticastNeighbor::onDataMessage(Bytes message) {
    if (const auto fragment = FragmentMessage::parse(message)) stream_->onFragment(this, *fragment);
}

void MulticastNeighbor::onHaveMap(Bytes payload) {
    auto held = parseHaveMap(payload);
    if (!held) return;
    // A map replaces the earlier one outright, so numbers it no longer covers are forgotten. A
    // malformed map leaves the old one standing.
    peerHas_ = std::move(*held);
    stream_->onPeerHaveUpdate(*this, peerHas_);
}

bool MulticastNeighbor::sendHaveMap(const IndexSet& have, uint64_t version) {
    // Each version goes out at most once, and an older one can't follow a newer one.
    if (!controlSend_ || version <= lastVersionSent_) return false;
    IndexSet useful = have;
    useful.removeRange(0, peerLowWater_);
    if (!controlSend_->write(encodeHaveMap(useful))) return false;
    // Noted after the write has succeeded, so a failed one can be repeated with the same version.
    lastVersionSent_ = version;
    return true;
}

bool MulticastNeighbor::sendFragment(const MulticastData& fragment) {
    // The data flow is opened in answer to the peer's control flow, so there can be none before
    // that has arrived.
    if (!controlRecv_) return false;
    if (!dataSend_) {
        dataSend_ = stream_->group().manager().openGroupFlow(GroupRole::multicastData, controlRecv_.get(), {},
                                                             kMulticastPriority, this);
        if (!dataSend_) return false;
        applyRateWindow(*dataSend_);
    }
    WriteDeadlines deadlines;
    // The end of the stream gets no deadline and isn't given up for its age. Any other fragment
    // does: at a round trip of 80 it has 1080.
    if (!fragment.hasFlag(fragment_flag::kEndOfStream)) {
        deadlines.afterQueueing = dataSend_->sessionSmoothedRTT() + kMessageLifetime;
    }
    return static_cast<bool>(dataSend_->write(fragment.message().encode(), deadlines));
}

void MulticastNeighbor::requestFragment(const MulticastData& fragment) {
    if (!controlSend_) return;
    controlSend_->write(makeMessage(MulticastMessage::request, fragment.sequenceNumber), {kMessageLifetime});
}

bool MulticastNeighbor::askPush(size_t pushClass) {
    // True is returned just for a new request, so asking again for the same class costs no
    // message.
    if (!controlSend_ || pullMap_.bit(pushClass)) return false;
    pullMap_.setBit(true, pushClass);
    sendPushMap();
    return true;
}

void MulticastNeighbor::cancelPush(uint64_t sequenceNumber) {
    // This ends the push for the whole class, meaning all numbers with the same remainder, not
    // just for this fragment.
    const size_t pushClass = sequenceNumber % kPushClasses;
    if (!pullMap_.bit(pushClass)) return;
    pullMap_.setBit(false, pushClass);
    sendPushMap();
}

void MulticastNeighbor::sendPushMap() {
    // The whole map is sent at each change, because the receiver overwrites its copy instead of
    // merging.
    if (controlSend_) controlSend_->write(makeMessage(MulticastMessage::pushMap, pullMap_.bytes()));
}

bool MulticastNeighbor::wantsPush(uint64_t sequenceNumber) const {
    // The first test also prevents a division by zero before any push map has arrived. The classes
    // follow the length of the peer's map: with 8 bits, fragment 21 is governed by bit 5.
    return pushMap_.bitCount() > 0 && pushMap_.bit(sequenceNumber % pushMap_.bitCount()) &&
           sequenceNumber >= peerLowWater_ && !peerHas(sequenceNumber);
}

Duration MulticastNeighbor::roundTripTime() const {
    // Without a control flow there is no session to measure, so the neighbour reports a very long
    // round trip of 131072.
    return controlSend_ ? controlSend_->sessionSmoothedRTT() : kUnknownRoundTrip;
}

}  // namespace qf::rtmfp
