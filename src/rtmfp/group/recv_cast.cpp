#include "rtmfp/group/recv_cast.h"

#include "rtmfp/core/instance.h"
#include "rtmfp/group/group.h"

namespace qf::rtmfp {
namespace {

constexpr int32_t kIdleCheckPeriod = 1000;
constexpr Duration kPushRotationInterval = 1950;
constexpr Duration kPushRotationJitter = 100;

}  // namespace

Ref<RecvCast> RecvCast::parseDescriptor(Group& group, Bytes descriptor) {
    auto parsed = StreamDescriptor::parse(descriptor, group.streamMetadataAdapter());
    return parsed ? adoptRef(new RecvCast(group, std::move(*parsed), descriptor)) : nullptr;
}

void RecvCast::start() {
    if (isClosing()) return;
    startIdleTimer();
    pushRotationTimer_ = group_->instance().scheduleMethod(this, &RecvCast::onPushRotationTimer, kPushRotationInterval);
}

void RecvCast::onClosed() {
    idleTimer_.cancel();
    pushRotationTimer_.cancel();
}

void RecvCast::onPeerHaveUpdate(MulticastNeighbor& neighbor, const IndexSet& peerHas) {
    if (!deliveryStarted_ && !peerHas.isEmpty()) startDeliveryAt(peerHas.firstIndex());
    MulticastStream::onPeerHaveUpdate(neighbor, peerHas);
}

void RecvCast::startDeliveryAt(uint64_t sequenceNumber) {
    deliveryStarted_ = true;
    if (sequenceNumber > 1) discardThrough(sequenceNumber - 1);
}

void RecvCast::deliver() {
    if (user.delivering && !deliveryStarted_ && !fragments_.empty()) startDeliveryAt(fragments_.begin()->first);
    while (user.delivering && !ended_ && deliverNext()) continue;
}

bool RecvCast::deliverNext() {
    const uint64_t start = nextToDeliver_;
    const auto first = fragments_.find(start);
    if (first == fragments_.end() || !first->second.isHeld()) return false;

    // The rest of a message whose beginning was missed is passed over without waiting for it.
    const bool startsMessage = first->second.hasFlag(fragment_flag::kFirstOfMessage);
    const auto next =
        startsMessage ? findEndOfMessage(start) : saturatingAdd(start, uint64_t{first->second.following} + 1);
    if (!next) return false;

    const auto beyond = fragments_.lower_bound(*next);
    const auto message = startsMessage ? assemble(first, beyond) : std::nullopt;
    const bool endsStream =
        std::any_of(first, beyond, [](const auto& entry) { return entry.second.hasFlag(fragment_flag::kEndOfStream); });

    nextToDeliver_ = *next;
    ended_ = endsStream;
    if (message) group_->listener().onStreamData(*this, user.context, *message, start, *next - start);
    if (endsStream) end(false);
    return true;
}

std::optional<uint64_t> RecvCast::findEndOfMessage(uint64_t first) {
    searchedUpTo_ = std::max(searchedUpTo_, first);
    for (auto entry = fragments_.find(searchedUpTo_); entry != fragments_.end(); ++entry, ++searchedUpTo_) {
        if (entry->first != searchedUpTo_ || !entry->second.isHeld()) break;
        if (entry->second.following == 0) return searchedUpTo_ + 1;
    }
    return std::nullopt;
}

std::optional<Data> RecvCast::assemble(Fragments::const_iterator first, Fragments::const_iterator end) {
    Data message;
    for (; first != end; ++first) {
        if (first->second.hasFlag(fragment_flag::kNoData)) return std::nullopt;
        appendBytes(message, *first->second.bytes);
    }
    return message;
}

void RecvCast::skipTo(uint64_t sequenceNumber) {
    while (nextToDeliver_ < sequenceNumber) {
        const auto next = fragments_.upper_bound(nextToDeliver_);
        if (next == fragments_.end()) return;
        nextToDeliver_ = next->first;
        deliver();
    }
}

void RecvCast::end(bool timedOut) {
    if (user.delivering) {
        stopDelivering();
        group_->listener().onStreamEnded(*this, user.context, timedOut);
    }
    if (timedOut) close();
    if (!isClosing()) startIdleTimer();
}

void RecvCast::startIdleTimer() {
    idleTimer_ =
        group_->instance().scheduleMethod(this, &RecvCast::onIdleTimer, descriptor().idleLimit, kIdleCheckPeriod);
}

void RecvCast::onIdleTimer(Time now) {
    if (now - lastActivity_ >= descriptor().idleLimit) end(true);
}

void RecvCast::onPushRotationTimer(Time now) {
    const Duration jitter = group_->manager().nextRandom() % kPushRotationJitter;
    pushRotationTimer_->setNextFireTime(now + kPushRotationInterval + jitter);
    subscribeToPush();
}

}  // namespace qf::rtmfp
