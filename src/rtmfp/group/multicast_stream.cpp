// A stream's life, and what it sends to its neighbours.

#include "rtmfp/group/multicast_stream.h"

#include "rtmfp/core/instance.h"
#include "rtmfp/group/group.h"

namespace qf::rtmfp {
namespace {

// In milliseconds, which makes it the 15 minutes that a closed stream stays in its group.
constexpr Duration kCloseLinger = 900'000;

}  // namespace

// The first push class is drawn at random: a draw of 21 gives 21 % 8 = 5, and subscribeToPush()
// goes on with 6, 7 and 0.
MulticastStream::MulticastStream(Group& group, StreamDescriptor descriptor, Bytes descriptorBytes)
    : group_(&group),
      lastActivity_(group.now()),
      descriptor_(std::move(descriptor)),
      descriptorBytes_(toData(descriptorBytes)),
      nextPushClass_(group.manager().nextRandom() % MulticastNeighbor::kPushClasses) {}

MulticastStream::~MulticastStream() = default;

void MulticastStream::close() {
    // Set first, so that onFragment() drops what still comes in and neighborFor() adds nobody
    // during the steps below. A second call ends here and does not restart the linger.
    if (std::exchange(closing_, true)) return;
    user.delivering = false;
    for (ScopedTimer* timer : {&giveUpTimer_, &retentionTimer_, &requestTimer_, &haveMapTimer_}) timer->cancel();
    onClosed();
    fragments_.clear();
    have_.removeAllRanges();
    safeForEach(neighbors_, [](const Ref<MulticastNeighbor>& neighbor) { neighbor->close(); });
    startCloseTimer();
}

void MulticastStream::startCloseTimer() {
    closeTimer_ = group_->instance().scheduleMethod(this, &MulticastStream::onCloseTimer, kCloseLinger);
}

void MulticastStream::onCloseTimer(Time) {
    finalClose();
}

void MulticastStream::finalClose() {
    // Leaving the group may release the last other reference to the stream. The timer is cancelled
    // after close(), since a first close() has just started it.
    const Ref<MulticastStream> self(this);
    close();
    closeTimer_.cancel();
    group_->removeStream(*this);
}

void MulticastStream::ensureRepeating(ScopedTimer& timer, void (MulticastStream::*method)(Time), uint64_t period) {
    if (timer.isRunning()) return;
    // A period of 0 becomes 1, and 5,000,000,000 becomes 2,147,483,647.
    const auto bounded = static_cast<int32_t>(std::clamp<uint64_t>(period, 1, INT32_MAX));
    timer = group_->instance().scheduleMethod(this, method, static_cast<Duration>(bounded), bounded);
}

MulticastNeighbor* MulticastStream::neighborFor(Neighbor& neighbor, bool create) {
    for (const Ref<MulticastNeighbor>& known : neighbors_) {
        if (&known->neighbor() == &neighbor) return known.get();
    }
    if (!create || closing_ || neighbor.isClosing()) return nullptr;

    // The reference is to the neighbour itself, not to its slot, so it outlives a reallocation of
    // the vector. The newcomer goes last in the have map rotation, as it is sent a map right here,
    // but first in line for requests.
    MulticastNeighbor& added = *neighbors_.emplace_back(makeRef<MulticastNeighbor>(*this, neighbor));
    haveMapRotation_.append(added);
    requestRotation_.prepend(added);
    added.ensureControlFlow();
    sendHaveMapTo(added);
    return &added;
}

void MulticastStream::removeNeighbor(const MulticastNeighbor& neighbor) {
    for (auto& [sequenceNumber, fragment] : fragments_) {
        std::erase(fragment.holders, &neighbor);
        if (fragment.pending != &neighbor) continue;
        fragment.pending = nullptr;
        // Leads to onRequestTimeout(), which looks for another source without waiting out the rest
        // of the timeout.
        fragment.requestTimer->setNextFireTime(group_->now());
    }
    requestRotation_.remove(neighbor);
    haveMapRotation_.remove(neighbor);
    std::erase(neighbors_, &neighbor);
}

void MulticastStream::onHaveMapTimer(Time) {
    const auto sendOne = [this] {
        return haveMapRotation_.offerTurn([this](MulticastNeighbor& neighbor) { return sendHaveMapTo(neighbor); });
    };
    // When no neighbour takes a map the timer stops, and onNewFragment() starts it again. The loop
    // below ends because a neighbour that was just sent this version refuses it.
    if (!sendOne()) return haveMapTimer_.cancel();
    while (descriptor_.haveMapToAll && sendOne()) continue;
}

void MulticastStream::subscribeToPush() {
    if (version_ == versionAtLastSubscription_) return;
    // When nobody accepts, neither the class nor the version mark moves, so the next call tries
    // the same class again.
    if (!requestRotation_.offerTurn([this](MulticastNeighbor& neighbor) { return neighbor.askPush(nextPushClass_); })) {
        return;
    }
    nextPushClass_ = (nextPushClass_ + 1) % MulticastNeighbor::kPushClasses;
    versionAtLastSubscription_ = version_;
}

void MulticastStream::pushFragment(const MulticastData& fragment) {
    if (descriptor_.pushFanOut == 0) return;
    uint32_t sent = 0;
    for (const Ref<MulticastNeighbor>& neighbor : neighbors_) {
        if (!neighbor->wantsPush(fragment.sequenceNumber) || !neighbor->sendFragment(fragment)) continue;
        counters_.pushed.add(fragment.bytes->size());
        if (++sent > descriptor_.pushFanOut) return;
    }
}

void MulticastStream::serveFragment(MulticastNeighbor& neighbor, uint64_t sequenceNumber) {
    const MulticastData* fragment = findOrCreateFragment(sequenceNumber, false);
    // A record may exist for a fragment that has only been heard of, so finding one is not enough.
    if (fragment && fragment->isHeld() && neighbor.sendFragment(*fragment))
        counters_.served.add(fragment->bytes->size());
}

}  // namespace qf::rtmfp
