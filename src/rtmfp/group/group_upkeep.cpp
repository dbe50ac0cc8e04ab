// A group's periodic work: gossip, connecting to wanted members, shedding the others, and forgetting the silent.

#include "rtmfp/core/instance.h"
#include "rtmfp/group/group.h"

namespace qf::rtmfp {
namespace {

constexpr int32_t kGossipInterval = 15'000;
constexpr int32_t kMemberExpiryPeriod = 15'000;
constexpr uint64_t kQuickConnects = 2;

// Neighbours for each one that is wanted.
constexpr double kOverConnectedRatio = 2.5;
constexpr double kPruningRatio = 3.0;
constexpr double kPruningChance = 0.1;

// With this many unconnected records, a share of the oldest may go before its time.
constexpr size_t kManyRecords = 20;
constexpr size_t kEarlyExpiryDivisor = 8;
constexpr double kEarlyExpiryChance = 0.25;

}  // namespace

void Group::startUpkeep() {
    lastGossip_ = now();
    // The first gossip falls at a random point within the interval, so members that start together
    // don't all gossip together. A fraction of 0.5 gives a delay of 7'500.
    gossipTimer_ = instance().scheduleMethod(this, &Group::onGossipTimer, gossipJitter());
    memberExpiryTimer_ =
        instance().scheduleMethod(this, &Group::onMemberExpiryTimer, kMemberExpiryPeriod, kMemberExpiryPeriod);
}

Duration Group::gossipJitter() {
    return static_cast<Duration>(manager_->nextRandomFraction() * kGossipInterval);
}

void Group::onGossipTimer(Time now) {
    // The wait makes up for what the last interval fell short by.
    const auto shortfall = static_cast<int32_t>(std::exchange(lastGossip_, now) + kGossipInterval - now);
    gossipTimer_->setNextFireTime(now + std::clamp(shortfall, 0, kGossipInterval) + gossipJitter());

    connectDesired();
    gossipOnce();
    pruneNeighbors();
}

void Group::connectDesired() {
    for (const Ref<Heard>& member : selectMembers(manager_->ownPeerID(), false)) {
        if (!member->neighbor && member->peerID != manager_->ownPeerID()) connectTo(member->epd);
    }
}

void Group::countQuickConnect() {
    // The first two calls connect at once instead of waiting for the gossip timer; later ones
    // merely count.
    if (++quickConnects_ <= kQuickConnects) connectDesired();
}

void Group::gossipOnce() {
    const auto pick = static_cast<size_t>(manager_->nextRandomFraction() * static_cast<double>(ring_.size()));
    // With an empty ring `pick` is 0, which fails this check, so nothing is sent.
    if (pick < ring_.size()) ring_[pick]->sendMembership(true);
}

void Group::pruneNeighbors() {
    const MemberSet wanted = selectMembers(manager_->ownPeerID(), true);
    const auto exceeds = [&](double ratio) {
        return static_cast<double>(neighbors_.size()) > static_cast<double>(wanted.size()) * ratio;
    };
    // For 10 wanted members, 26 neighbours are enough to count as over-connected, but pruning
    // starts at 31.
    overConnected_ = exceeds(kOverConnectedRatio);
    const double chance = exceeds(kPruningRatio) ? kPruningChance : 0;

    safeForEach(ring_, [&](const Ref<Neighbor>& neighbor) {
        const Heard* member = findMember(neighbor->epd(), false);
        // A wanted neighbour is left alone here. One without a record counts as unwanted.
        if (member && wanted.contains(member)) return;
        // Each unwanted neighbour is drawn separately, so the surplus shrinks over several rounds
        // rather than all at once. At a chance of 0 they all get a keepalive.
        chance > manager_->nextRandomFraction() ? neighbor->pruneIfDue() : neighbor->keepalive();
    });
}

void Group::onMemberExpiryTimer(Time) {
    std::vector<Heard*> unconnected;
    for (const auto& [epd, member] : members_) {
        if (!member->neighbor) unconnected.push_back(member.get());
    }
    // Oldest first, so that early expiry below falls on the members that have been silent longest.
    std::stable_sort(unconnected.begin(), unconnected.end(), LastHeardOrderer());

    const Seconds limit = nowInSeconds() - memberLifetime();
    // With 40 unconnected records and 15 neighbours the threshold is 30, so the table is crowded
    // and `extra` is 5.
    const bool crowded = unconnected.size() >= std::max(kManyRecords, 2 * neighbors_.size());
    const size_t extra = crowded ? unconnected.size() / kEarlyExpiryDivisor : 0;
    size_t removed = 0;
    for (const Heard* member : unconnected) {
        if (member->pinned) continue;
        // Ordinary expiries count towards `extra` too: once that many records have gone, for
        // whatever reason, no further one goes early.
        if (member->heard < limit || (removed < extra && manager_->nextRandomFraction() < kEarlyExpiryChance)) {
            // The vector holds plain pointers, so `member` must not be used after its record is
            // erased.
            members_.erase(members_.find(member->epd));
            ++removed;
        }
    }
}

}  // namespace qf::rtmfp
