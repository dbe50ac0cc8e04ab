// The group's side of the trade in numbered objects: what is wanted, what is offered, and what to ask for next.

#include "rtmfp/group/group.h"

namespace qf::rtmfp {
namespace {

constexpr Duration kAvailabilityLifetime = 10'000;

}  // namespace

// Both ends belong to the range, so `start == end` names one index. An index that becomes wanted
// also leaves `have_`, and the neighbours hear of that before they are told to look for more.
void Group::setWantedRange(uint64_t start, uint64_t end, bool wanted) {
    if (end < start) return;
    if (wanted) {
        wanted_.addRange(start, end);
        removeHaveRange(start, end);
    } else {
        wanted_.removeRange(start, end);
    }
    safeForEach(ring_, [=](const Ref<Neighbor>& neighbor) {
        neighbor->reviewInterest(wanted);
        neighbor->requestMore();
    });
}

void Group::removeHaveRange(uint64_t start, uint64_t end) {
    if (end < start) return;
    have_.removeRange(start, end);
    for (const Ref<Neighbor>& neighbor : ring_) neighbor->sendHaveUpdate(start, end, true);
}

// With 1-10 wanted, 3-4 already requested and 2-5 offered, what remains is 2 and 5.
IndexSet Group::requestCandidates(const IndexSet& offered) const {
    IndexSet candidates = wanted_;
    candidates.removeIndexSet(requested_);
    candidates.intersectIndexSet(offered);
    return candidates;
}

void Group::refreshAvailability() {
    if (settings_.requestOrder != RequestOrder::rarestFirst) return;
    // Until the lifetime has passed, picks work from the old count, even if neighbours have come,
    // gone or reported since.
    if (lastAvailabilityCount_ && now() - *lastAvailabilityCount_ < kAvailabilityLifetime) return;
    availability_ = {};
    for (const Ref<Neighbor>& neighbor : ring_) availability_.addCountedRanges(neighbor->peerHas());
    lastAvailabilityCount_ = now();
}

uint64_t Group::pickIndex(const IndexSet& candidates) const {
    switch (settings_.requestOrder) {
        case RequestOrder::highestFirst: return candidates.lastIndex();
        case RequestOrder::rarestFirst: return pickRarest(candidates);
        default: return candidates.firstIndex();
    }
}

uint64_t Group::pickRarest(const IndexSet& candidates) const {
    const std::vector<CountedRange> pieces = availability_.countedRangesFor(candidates);
    const auto rarest = std::min_element(
        pieces.begin(), pieces.end(), [](const CountedRange& a, const CountedRange& b) { return a.count < b.count; });
    // The first of equally rare pieces wins, so counts of 3, 1, 1 give the start of the second
    // piece. With no pieces at all the lowest candidate is taken.
    return rarest == pieces.end() ? candidates.firstIndex() : rarest->start;
}

bool Group::confirmRequest(uint64_t index) {
    if (listener_.shouldRequestIndex(*this, context_, index)) return true;
    // Not through `setWantedRange`, whose requests would lead back here once for every refused index.
    wanted_.removeIndex(index);
    for (const Ref<Neighbor>& neighbor : ring_) neighbor->reviewInterest(false);
    return false;
}

void Group::onIndexData(uint64_t index, Bytes object) {
    if (closed_ || !requested_.contains(index)) return;
    // The index must leave `requested_` and `wanted_` before the neighbours look for more. Having
    // left `requested_`, it also makes a second copy of the object fall at the check above.
    requested_.removeIndex(index);
    setWantedRange(index, index, false);
    // The group may have closed while the neighbours were at work, hence the second check. An
    // object that the listener turns down becomes wanted again and can be requested anew.
    if (!closed_ && !listener_.onIndexData(*this, context_, index, object)) setWantedRange(index, index, true);
}

void Group::onIndexUnavailable(uint64_t index, Neighbor* asked) {
    if (closed_ || !requested_.contains(index)) return;
    requested_.removeIndex(index);
    listener_.onIndexUnavailable(*this, context_, index);

    // The index is still wanted and is now free to be requested, so the others get their turn
    // before the one that just failed to deliver it.
    safeForEach(ring_, [=](const Ref<Neighbor>& neighbor) {
        if (neighbor != asked) neighbor->requestMore();
    });
    if (asked) asked->requestMore();
}

void Group::offerRequest(const Ref<SwarmRequest>& request) {
    if (closed_) return;
    if (!have_.contains(request->index)) return request->deny();
    // The request waits under its ID until the listener's side answers it.
    listener_.onIndexRequested(*this, context_, request->index, pendingRequests_.appendObject(request));
}

void Group::denyRequest(RequestID requestID) {
    // Taking the request out first means that the same ID can't deny it twice; an unknown ID does
    // nothing.
    if (const auto request = pendingRequests_.removeObject(requestID)) (*request)->deny();
}

}  // namespace qf::rtmfp
