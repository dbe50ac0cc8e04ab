// A stream's fragments: how they are heard of, requested, stored, given up and discarded.

#include "rtmfp/core/instance.h"
#include "rtmfp/group/group.h"
#include "rtmfp/group/multicast_stream.h"

namespace qf::rtmfp {
namespace {

/// Gives a fragment that is being pushed the time to arrive before it is requested too.
constexpr Duration kRequestDelay = 100;
/// Beyond two retransmission timeouts.
constexpr Duration kRequestPatience = 1000;
/// How long a fragment is kept for others beyond the give-up window.
constexpr Duration kRetention = 2000;
/// A window that outgrows the one number is cut back to the other.
constexpr uint64_t kMostHeld = 32768;
// The distance between the two numbers keeps cuts rare: after one, at least 24,577 new fragments
// must come before the next.
constexpr uint64_t kHeldAfterCut = 8192;

/// The highest number before `end` whose record is older than `age` and satisfies `eligible`.
template <class Fragments, class Eligible>
std::optional<uint64_t> newestOlderThan(const Fragments& fragments, typename Fragments::const_iterator end, Time now,
                                        uint64_t age, Eligible eligible) {
    // Numbers need not have come in order, so the walk goes down from the top and stops at the
    // first match. With an age limit of 1000 and records 5, 6 and 7 aged 900, 1200 and 300, the
    // answer is 6, and a caller that discards through it takes the younger 5 as well.
    while (end != fragments.begin()) {
        const MulticastData& fragment = (--end)->second;
        if (now - fragment.arrival > age && eligible(fragment)) return fragment.sequenceNumber;
    }
    return std::nullopt;
}

}  // namespace

MulticastData* MulticastStream::findOrCreateFragment(uint64_t sequenceNumber, bool create) {
    const auto entry = fragments_.lower_bound(sequenceNumber);
    // Delivered records stay until they are discarded, so a late duplicate or a peer's request
    // still finds one below nextToDeliver_.
    if (entry != fragments_.end() && entry->first == sequenceNumber) return &entry->second;
    // Delivery could never move past the highest number.
    if (!create || sequenceNumber < nextToDeliver_ || sequenceNumber == kHighestIndex) return nullptr;
    return &fragments_.try_emplace(entry, sequenceNumber, sequenceNumber, group_->now())->second;
}

MulticastStream::Arrival MulticastStream::onFragment(MulticastNeighbor* from, const FragmentMessage& content) {
    if (closing_ || (from && user.refusing)) return Arrival::dropped;
    // The listener is called further down and may let go of the stream.
    const Ref<MulticastStream> self(this);
    if (from) counters_.received.add(content.bytes.size());
    ensureRepeating(giveUpTimer_, &MulticastStream::onGiveUpTimer, descriptor_.giveUpWindow);
    ensureRepeating(retentionTimer_, &MulticastStream::onRetentionTimer, retentionAge());

    MulticastData* fragment = findOrCreateFragment(content.sequenceNumber, true);
    if (!fragment) return Arrival::dropped;
    // Noted before storing, so that a duplicate also adds its sender to the holders.
    const bool fromNewHolder = from && fragment->addHolder(*from);
    if (fragment->store(from, content)) {
        // The listener may empty fragments_ in here, so the record must not be touched afterwards.
        onNewFragment(*fragment);
        return Arrival::stored;
    }

    ++counters_.duplicates;
    // Only a sender not yet known to hold the fragment is moved back. If it sent number 21, the
    // request that it push class 5 is withdrawn.
    if (fromNewHolder) {
        // Somebody else is quicker with this class.
        requestRotation_.moveToEnd(*from);
        from->cancelPush(content.sequenceNumber);
    }
    return Arrival::duplicate;
}

// The have set and version are brought up to date first, so that a have map sent from here on
// includes the fragment. Pushing comes before the listener and deliver(), because it needs the
// record and the listener may remove it.
void MulticastStream::onNewFragment(const MulticastData& fragment) {
    ++version_;
    have_.addIndex(fragment.sequenceNumber);
    highest_ = std::max(highest_, fragment.sequenceNumber);
    lastActivity_ = group_->now();
    ensureRepeating(haveMapTimer_, &MulticastStream::onHaveMapTimer, descriptor_.haveMapInterval);
    pushFragment(fragment);

    if (user.delivering) group_->listener().onStreamFragment(*this, user.context, fragment.sequenceNumber);
    deliver();
}

void MulticastStream::onPeerHaveUpdate(MulticastNeighbor& neighbor, const IndexSet& peerHas) {
    // A have map names a few thousand numbers at most, so this set can be walked.
    for (const Range& range : peerHas.ranges()) {
        // Both ends of a range are included. Creating a record for each number not held is what
        // gives onRequestTimer() something to request; numbers that delivery has passed are left
        // out.
        for (uint64_t number = std::max(range.start, nextToDeliver_); number <= range.end; ++number) {
            MulticastData* fragment = findOrCreateFragment(number, true);
            if (!fragment) break;
            fragment->addHolder(neighbor);
        }
    }
    // Updates that come during the delay share a single pass over the missing fragments.
    if (!requestTimer_.isRunning()) {
        requestTimer_ = group_->instance().scheduleMethod(this, &MulticastStream::onRequestTimer, kRequestDelay);
    }
    // The first test keeps the subtraction from going below zero. With 40,000 as the highest
    // number, all through 31,808 goes and at most 8192 numbers remain.
    if (highest_ > kMostHeld && have_.count() > kMostHeld) {
        discardThrough(highest_ - kHeldAfterCut);
        deliver();
    }
}

void MulticastStream::onRequestTimer(Time now) {
    for (auto entry = fragments_.lower_bound(nextToDeliver_); entry != fragments_.end();) {
        const uint64_t number = entry->first;
        requestFragment(entry->second, now);
        // Looked up again by number, because requestFragment() may call the listener, which may
        // empty the map and leave the iterator invalid.
        entry = fragments_.upper_bound(number);
    }
}

void MulticastStream::requestFragment(MulticastData& fragment, Time now) {
    if (fragment.isHeld() || fragment.pending || fragment.noSource) return;

    const uint64_t age = now - fragment.arrival;
    const bool asked = requestRotation_.offerTurn([&](MulticastNeighbor& source) {
        // Passes over a source whose answer would come too late: with a window of 10,000, an age
        // of 9700 and a round trip of 400 make 10,100. A neighbour without a control flow fails
        // here too, as its round trip counts as very long.
        if (!source.peerHas(fragment.sequenceNumber) || age + source.roundTripTime() >= descriptor_.giveUpWindow) {
            return false;
        }
        source.requestFragment(fragment);
        fragment.pending = &source;
        // The callback may keep a reference to the fragment because std::map never moves its
        // elements. With a session timeout of 250 the wait is 1500.
        fragment.requestTimer = group_->instance().scheduleCallbackTimer(
            2 * source.neighbor().timeout() + kRequestPatience, 0,
            [this, &fragment](Timer&, Time then) { Ref<MulticastStream>(this)->onRequestTimeout(fragment, then); });
        return true;
    });
    if (asked) return;

    // Set before the listener is told, as that call may remove the record. While it is set, later
    // passes skip the fragment.
    fragment.noSource = true;
    RecvCast* cast = asRecvCast();
    if (cast && user.delivering) group_->listener().onFragmentUnavailable(*cast, user.context, fragment.sequenceNumber);
}

void MulticastStream::onRequestTimeout(MulticastData& fragment, Time now) {
    fragment.endRequest();
    // Once delivery has passed the number, the fragment is no longer worth requesting.
    if (fragment.sequenceNumber >= nextToDeliver_) requestFragment(fragment, now);
}

void MulticastStream::onGiveUpTimer(Time now) {
    const auto any = [](const MulticastData&) { return true; };
    // The search includes delivered records, so skipTo() can be given a number that delivery has
    // already passed.
    if (const auto overdue = newestOlderThan(fragments_, fragments_.end(), now, descriptor_.giveUpWindow, any)) {
        skipTo(*overdue);
    }
}

uint64_t MulticastStream::retentionAge() const {
    // Widened before adding, so the sum cannot wrap in a narrower type. A window of 10,000 gives
    // 12,000.
    return uint64_t{descriptor_.giveUpWindow} + kRetention;
}

void MulticastStream::onRetentionTimer(Time now) {
    // The end stays, for members that come late.
    const auto isNotTheEnd = [](const MulticastData& fragment) {
        return !fragment.hasFlag(fragment_flag::kEndOfStream);
    };
    const auto undelivered = fragments_.lower_bound(nextToDeliver_);
    // Only delivered records are candidates. The test merely keeps the end from being chosen; a
    // discard through a higher number would still remove it.
    if (const auto stale = newestOlderThan(fragments_, undelivered, now, retentionAge(), isNotTheEnd)) {
        discardThrough(*stale);
    }
}

void MulticastStream::discardThrough(uint64_t sequenceNumber) {
    fragments_.erase(fragments_.begin(), fragments_.upper_bound(sequenceNumber));
    have_.removeRange(0, sequenceNumber);
    // Both marks only ever rise. Discarding through 99 makes the low water 100 and lifts a
    // nextToDeliver_ of 80 to 100, but leaves one of 120 alone. The saturating sum keeps the
    // highest number from wrapping to 0.
    lowWater_ = std::max(lowWater_, saturatingAdd(sequenceNumber, 1));
    nextToDeliver_ = std::max(nextToDeliver_, lowWater_);
}

}  // namespace qf::rtmfp
