// The group's side of postings: remembering them, and taking turns among the neighbours to push and to fetch.

#include "rtmfp/core/instance.h"
#include "rtmfp/group/group.h"

namespace qf::rtmfp {
namespace {

/// Beyond the session's retransmission timeout.
constexpr Duration kFetchPatience = 10'000;

}  // namespace

// `from` is null for this member's own posting, which is forwarded without asking the listener. A
// further copy from a neighbour only adds a holder. A message the listener turns down is stored
// all the same, so later copies find it known and do not ask again.
bool Group::onPosting(Bytes message, Neighbor* from) {
    if (closed_) return false;
    Data id = instance().cryptoAdapter().hash(message);
    id.resize(std::min(id.size(), GroupPosting::kIDLength));
    const Ref<GroupPosting> posting(findOrCreatePosting(id, true));

    if (from) posting->holders.emplace(from);
    const bool forward = !from || (!posting->isKnown() && listener_.onPosting(*this, context_, message));
    // The listener may have closed the group, and going on could start the push timer of a closed
    // group.
    if (closed_) return false;
    posting->setMessage(message);

    if (forward) {
        for (const Ref<Neighbor>& neighbor : pushRotation_) neighbor->addToPush(*posting);
        if (!pushTimer_.isRunning()) pushTimer_ = instance().scheduleMethod(this, &Group::onPushTimer, pushDelay());
    }
    return true;
}

GroupPosting* Group::findOrCreatePosting(Bytes id, bool create) {
    Data key = toData(id);
    if (const auto entry = postings_.find(key); entry != postings_.end()) return entry->second.get();
    if (!create) return nullptr;

    // New postings go to the back, so the front is always the oldest and one expiry timer, set for
    // the front, is enough.
    const auto& posting = postingAges_.emplace_back(makeRef<GroupPosting>(key, now()));
    postings_.emplace(std::move(key), posting);
    if (!expiryTimer_.isRunning()) {
        expiryTimer_ = instance().scheduleMethod(this, &Group::onExpiryTimer, GroupPosting::kLifetime);
    }
    return posting.get();
}

// Spreads the delay from half the interval to just under one and a half: an interval of 1000 gives
// 500 to 1499. The `max` avoids a remainder by zero when the interval is 0.
Duration Group::pushDelay() {
    return settings_.pushInterval / 2 + manager_->nextRandom() % std::max<Duration>(settings_.pushInterval, 1);
}

void Group::onPushTimer(Time now) {
    if (pushRotation_.offerTurn([](Neighbor& neighbor) { return neighbor.pushPostings() > 0; })) {
        pushTimer_->setNextFireTime(now + pushDelay());
    }
}

void Group::queueFetch(GroupPosting& posting) {
    posting.queued = true;
    fetchQueue_.emplace_back(&posting);
    if (!fetchTimer_.isRunning()) {
        fetchTimer_ = instance().scheduleMethod(this, &Group::onFetchTimer, settings_.fetchDelay);
    }
}

// The delay counts from the posting's creation, not from its queueing. With a delay of 500, a
// posting created at 1000 and met at 1200 stays in front, and the timer is set for 1500.
void Group::onFetchTimer(Time now) {
    for (; !fetchQueue_.empty(); fetchQueue_.pop_front()) {
        GroupPosting& posting = *fetchQueue_.front();
        if (now - posting.created < settings_.fetchDelay) {
            fetchTimer_->setNextFireTime(posting.created + settings_.fetchDelay);
            return;
        }
        offerFetch(posting, now);
    }
}

// A posting whose message came in during the delay is known by now, and nobody is asked for it.
void Group::offerFetch(GroupPosting& posting, Time now) {
    if (!posting.needsFetch(now)) return;
    const auto ask = [&](Neighbor& neighbor) { return posting.isHeldBy(neighbor) && neighbor.requestPosting(posting); };
    if (!fetchRotation_.offerTurn(ask)) {
        posting.queued = false;
        return;
    }
    // The callback holds a bare reference, which is sound because `forgetOldestPosting` ends the
    // fetch, and with it this timer, before it releases the posting.
    posting.fetchTimer =
        instance().scheduleCallbackTimer(posting.fetchingFrom->timeout() + kFetchPatience, 0,
                                         [this, &posting](Timer&, Time then) { onFetchTimeout(posting, then); });
}

void Group::onFetchTimeout(GroupPosting& posting, Time now) {
    // Must come first, since `needsFetch` is false as long as `fetchingFrom` is set.
    posting.endFetch();
    offerFetch(posting, now);
}

// Once a posting is forgotten, another copy of it counts as new and goes to the listener again.
void Group::onExpiryTimer(Time now) {
    while (!postingAges_.empty() && now - postingAges_.front()->created >= GroupPosting::kLifetime) {
        forgetOldestPosting();
    }
    if (!postingAges_.empty()) expiryTimer_->setNextFireTime(postingAges_.front()->created + GroupPosting::kLifetime);
}

void Group::forgetOldestPosting() {
    GroupPosting& posting = *postingAges_.front();
    posting.endFetch();
    postings_.erase(posting.id);
    // Popped last, because this entry keeps `posting` and its ID alive for the steps above.
    postingAges_.pop_front();
}

void Group::dropPostings() {
    for (ScopedTimer* timer : {&fetchTimer_, &pushTimer_, &expiryTimer_}) timer->cancel();
    fetchQueue_.clear();
    while (!postingAges_.empty()) forgetOldestPosting();
}

}  // namespace qf::rtmfp
