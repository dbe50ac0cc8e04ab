#pragma once

#include <algorithm>

#include "rtmfp/group/neighbor.h"

namespace qf::rtmfp {

/// What a group knows of one member, connected or not.
class Heard final : public Object {
public:
    static constexpr Seconds kFirstBackOff = 64;
    static constexpr Seconds kLongestBackOff = 900;

    Heard(Data memberEPD, const UINT256& memberID) : epd(std::move(memberEPD)), peerID(memberID) {}

    void setAddresses(const AddressSet& more, bool replace) {
        if (&more == &addresses) return;
        if (replace) addresses.clear();
        addresses.insert(more.begin(), more.end());
    }

    bool mayTry(Seconds now) const { return neighbor || !lastTry || now >= *lastTry + backOff; }
    bool isPeerOverConnected() const { return neighbor && neighbor->isPeerOverConnected(); }

    /// Notes a sign of life, unless a later one is known.
    bool touch(Seconds when) {
        if (heardIsValid && when <= heard) return false;
        heard = when;
        heardIsValid = true;
        marked = false;
        return true;
    }

    void setNeighbor(Neighbor& joined, Seconds now) {
        neighbor = Ref<Neighbor>(&joined);
        backOff = kFirstBackOff;
        connectedSince = now;
        marked = false;
        touch(now);
    }

    void clearNeighbor(const Neighbor& gone) {
        if (neighbor == &gone) neighbor.reset();
    }

    void noteFailedConnection(Seconds now) {
        backOff = std::min(backOff * 2, kLongestBackOff);
        lastTry = now;
    }

    const Data epd;
    const UINT256 peerID;
    /// From its joining until it closes.
    Ref<Neighbor> neighbor;
    AddressSet addresses;

    /// Until it is valid, the time when the record was made, which yields to any report.
    Seconds heard = 0;
    bool heardIsValid = false;
    /// When the member last joined as a neighbour.
    std::optional<Seconds> connectedSince;
    /// When a connection last failed.
    std::optional<Seconds> lastTry;
    Seconds backOff = kFirstBackOff;

    /// Always wanted as a neighbour, and never expired.
    bool pinned = false;
    /// Treated as stale until it is heard of again.
    bool marked = false;
};

/// Clockwise from `base`, the nearest first.
struct RingOrderer {
    bool operator()(const UINT256& a, const UINT256& b) const { return (a < base) == (b < base) ? a < b : b < base; }
    bool operator()(const Heard* a, const Heard* b) const { return (*this)(a->peerID, b->peerID); }

    UINT256 base;
};

/// For connected members: the lowest latency first, and of equals the farthest from `base`.
struct LatencyOrderer {
    bool operator()(const Heard* a, const Heard* b) const {
        if (a->neighbor->latency() != b->neighbor->latency()) return a->neighbor->latency() < b->neighbor->latency();
        return UINT256::ringDistance(base, a->peerID) > UINT256::ringDistance(base, b->peerID);
    }

    UINT256 base;
};

struct LastHeardOrderer {
    bool operator()(const Heard* a, const Heard* b) const { return a->heard < b->heard; }
};

/// Gives a set of records an order that is the same in every run.
struct EPDOrderer {
    using is_transparent = void;
    bool operator()(const auto& a, const auto& b) const { return a->epd < b->epd; }
};

using MemberSet = std::set<Ref<Heard>, EPDOrderer>;

}  // namespace qf::rtmfp
