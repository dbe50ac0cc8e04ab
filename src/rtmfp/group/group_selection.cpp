// Which members make good neighbours: the nearest on both sides hold the ring together, fingers at halving distances
// keep paths short, and a few quick and a few random ones make it hard to cut.

#include <cmath>

#include "rtmfp/group/group.h"

namespace qf::rtmfp {
namespace {

constexpr size_t kNearestOnEachSide = 3;
constexpr int kRingBits = 256;
constexpr uint32_t kLatencyPicksForOthers = 6;
constexpr double kOverConnectedAdmission = 0.9;
constexpr Seconds kStaleAge = 300;

using MemberList = std::vector<Heard*>;

bool isEligible(const Heard& member, bool connectedOnly, Seconds now) {
    return connectedOnly ? static_cast<bool>(member.neighbor) : member.mayTry(now);
}

MemberList eligibleMembers(const Group& group, bool connectedOnly) {
    const Seconds now = group.nowInSeconds();
    MemberList list;
    for (const auto& [epd, member] : group.members()) {
        if (isEligible(*member, connectedOnly, now)) list.push_back(member.get());
    }
    return list;
}

// Distances run clockwise from `target` and wrap: for target 10, ID 12 comes early and ID 8 at the
// very end. A record of the target itself has distance 0 and leads the list.
MemberList ringList(const Group& group, const UINT256& target, bool connectedOnly) {
    MemberList list = eligibleMembers(group, connectedOnly);
    // The leading bits of the distance nearly always decide, which saves the sort from visiting the records.
    std::vector<std::pair<uint32_t, Heard*>> keyed;
    keyed.reserve(list.size());
    for (Heard* member : list) keyed.emplace_back((member->peerID - target).words.front(), member);
    std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : RingOrderer{target}(a.second, b.second);
    });
    std::transform(keyed.begin(), keyed.end(), list.begin(), [](const auto& entry) { return entry.second; });
    return list;
}

// Takes connected members only, even when `selectMembers` was asked to consider others.
MemberList latencyList(const Group& group, const UINT256& target) {
    MemberList list = eligibleMembers(group, true);
    std::sort(list.begin(), list.end(), LatencyOrderer{target});
    return list;
}

// Connected members always stay. Unless `keepAll` is set, others go when marked or when last heard
// of more than 300 seconds ago: heard at 1000, a member is kept at 1300 and dropped at 1301.
MemberList pruneCandidates(MemberList list, bool keepAll, Seconds now) {
    std::erase_if(list, [=](const Heard* member) {
        return !keepAll && !member->neighbor && (member->heard + kStaleAge < now || member->marked);
    });
    return list;
}

/// `ring` is not empty, and runs clockwise from `target`.
Heard* closestMember(const MemberList& ring, const UINT256& target, const UINT256& point) {
    // Finds the first member that is not before the point. The closest is either that one or its
    // predecessor, and at the ends of the list both wrap round the ring. On a tie the predecessor
    // wins.
    const auto next = std::partition_point(
        ring.begin(), ring.end(), [&](const Heard* member) { return RingOrderer{target}(member->peerID, point); });
    Heard* after = next == ring.end() ? ring.front() : *next;
    Heard* before = next == ring.begin() ? ring.back() : *(next - 1);
    return UINT256::ringDistance(after->peerID, point) < UINT256::ringDistance(before->peerID, point) ? after : before;
}

// Records of the target itself are stepped over. The backward walk stops where the forward one
// ended, so of four other members three come from the front and one from the back.
void pickNearest(MemberSet& chosen, const MemberList& ring, const UINT256& target) {
    auto front = ring.begin();
    while (front != ring.end() && (*front)->peerID == target) ++front;
    for (size_t n = 0; n < kNearestOnEachSide && front != ring.end(); ++n) chosen.emplace(*front++);
    auto back = ring.end();
    for (size_t n = 0; n < kNearestOnEachSide && back != front; ++n) chosen.emplace(*--back);
}

// Aims at points 1/2, 1/4, 1/8 and so on of the ring ahead of the target. It ends when a finger
// falls on the nearest successor, since the halving has then come down to the target's own
// surroundings.
void pickFingers(MemberSet& chosen, const MemberList& ring, const UINT256& target, const Heard* nearestSuccessor) {
    for (int k = 1; k <= kRingBits; ++k) {
        Heard* finger = closestMember(ring, target, target + UINT256::fromFraction(std::ldexp(1.0, -k)));
        chosen.emplace(finger);
        if (finger == nearestSuccessor) return;
    }
}

/// Tells how many it added.
uint32_t pickQuickest(MemberSet& chosen, const MemberList& byLatency, uint32_t quota, bool admitOverConnected,
                      GroupManager& manager) {
    uint32_t added = 0;
    for (Heard* member : byLatency) {
        if (added == quota) break;
        // Members chosen earlier use up none of the quota, so the quickest picks come on top of
        // the nearest and the fingers.
        if (chosen.contains(member)) continue;
        // When choosing for others, over-connected members are passed over. When choosing for this
        // member, each gets in with a chance of 0.9.
        if (!member->isPeerOverConnected() ||
            (admitOverConnected && manager.nextRandomFraction() < kOverConnectedAdmission)) {
            chosen.emplace(member);
            ++added;
        }
    }
    return added;
}

// `quota` must be at least 1, or the countdown would wrap. It caps the picks, but fewer may be
// made.
void pickAtRandom(MemberSet& chosen, const MemberList& candidates, uint64_t quota, GroupManager& manager) {
    // Keeps the unsigned difference below from being zero or wrapping.
    if (candidates.size() <= chosen.size()) return;
    // With 30 candidates, 10 chosen and a quota of 5, each remaining one has a chance of 5 / 20 =
    // 0.25. A chance of 1 or more always succeeds, as the drawn fraction stays below 1.
    const double chance = static_cast<double>(quota) / static_cast<double>(candidates.size() - chosen.size());
    for (Heard* member : candidates) {
        if (chosen.contains(member) || chance <= manager.nextRandomFraction() || member->isPeerOverConnected())
            continue;
        chosen.emplace(member);
        if (--quota == 0) return;
    }
}

}  // namespace

MemberSet Group::selectMembers(const UINT256& target, bool connectedOnly) {
    const bool forSelf = target == manager_->ownPeerID();
    const MemberList everyone = ringList(*this, target, connectedOnly);

    MemberSet chosen;
    if (forSelf) {
        for (Heard* member : everyone) {
            if (member->pinned) chosen.emplace(member);
        }
        // Pinned members go in first, and here they are the whole answer.
        if (settings_.pinnedOnly) return chosen;
    }

    // This member tries stale records itself, but recommends them to others only as fingers.
    const MemberList candidates = pruneCandidates(everyone, forSelf, nowInSeconds());
    // Also guards the steps below: `candidates.front()` needs a member, and as the candidates are
    // part of `everyone`, the ring searched for fingers is not empty either.
    if (candidates.empty()) return chosen;
    pickNearest(chosen, candidates, target);
    pickFingers(chosen, everyone, target, candidates.front());

    const uint32_t quota = forSelf ? settings_.latencyPicks : kLatencyPicksForOthers;
    const uint32_t quick = pickQuickest(chosen, latencyList(*this, target), quota, forSelf, *manager_);
    // Quick picks that were not found are made up for at random, plus one: a quota of 6 with 4
    // found leaves 3. Pruning again matters when choosing for this member, whose candidates still
    // include stale records. The sum is done in 64 bits so that the largest quota cannot overflow.
    pickAtRandom(chosen, pruneCandidates(candidates, false, nowInSeconds()), uint64_t{quota} - quick + 1, *manager_);
    return chosen;
}

}  // namespace qf::rtmfp
