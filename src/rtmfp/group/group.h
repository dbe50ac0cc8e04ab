#pragma once

#include <deque>

#include "rtmfp/group/group_listener.h"
#include "rtmfp/group/group_manager.h"
#include "rtmfp/group/group_posting.h"
#include "rtmfp/group/heard.h"
#include "rtmfp/group/rotation.h"

namespace qf::rtmfp {

enum class RequestOrder : uint32_t { lowestFirst, highestFirst, rarestFirst };

struct GroupSettings {
    Data groupID;
    /// With a key, only peers that prove to have it are admitted. The proof is as weak as the crypto adapter's HMAC and
    /// nonces, and the null adapter's are easily forged.
    std::optional<Data> authenticationKey;
    /// Advertised besides the addresses that neighbours report.
    AddressSet ownAddresses;

    /// How many neighbours are kept for their low latency alone.
    uint32_t latencyPicks = 6;
    /// How long a member is remembered without news of it.
    Duration memberLifetime = 300'000;
    /// Seek no neighbours but the pinned members.
    bool pinnedOnly = false;
    /// Take a share of the ring; see `Group::range`.
    bool participating = false;

    /// The objects that this member starts with, and starts by wanting.
    IndexSet have;
    IndexSet wanted;
    RequestOrder requestOrder = RequestOrder::lowestFirst;

    /// How long an announced posting waits for more holders before it is fetched.
    Duration fetchDelay = 200;
    /// The mean time between two pushes of postings, each to one neighbour.
    Duration pushInterval = 50;

    /// Decodes the metadata of streams and outlives the group; by default the instance's.
    IMetadataAdapter* streamMetadataAdapter = nullptr;
};

/// A stretch of the ring, clockwise and with both ends.
struct RingRange {
    bool operator==(const RingRange&) const = default;

    UINT256 start;
    UINT256 end;
};

/// This member's view of one peer-to-peer group: whom it knows, whom it is connected to, and the objects, postings and
/// streams that it trades with them. The manager holds it until it is closed.
class Group final : public Object {
public:
    /// Null when the manager has a group of that ID, or the instance is shutting down.
    static Ref<Group> create(GroupManager& manager, IGroupListener& listener, void* context, GroupSettings settings);
    ~Group() override;

    // For the user.

    void close();
    /// Tells the listener first, once.
    void closeAndNotify();
    bool isClosed() const { return closed_; }

    const Data& groupID() const { return settings_.groupID; }
    bool isParticipating() const { return settings_.participating; }
    /// Halfway to the nearest participating neighbour on either side; the own ID alone unless participating.
    const RingRange& range() const { return range_; }

    /// The record is good until the next timer or message.
    Heard* findMember(Bytes epd, bool create);
    /// Connects to the addresses of that member's record, unless it is a neighbour already.
    bool connectTo(Bytes epd);
    const std::map<Data, Ref<Heard>>& members() const { return members_; }
    /// By EPD, joined or not.
    const std::map<Data, Ref<Neighbor>>& neighbors() const { return neighbors_; }
    /// The joined neighbours, clockwise from the own ID.
    const std::vector<Ref<Neighbor>>& ring() const { return ring_; }
    /// The members that `target` would do well to have as neighbours. May include `target` itself.
    MemberSet selectMembers(const UINT256& target, bool connectedOnly);

    /// What becomes wanted is no longer offered.
    void setWantedRange(uint64_t start, uint64_t end, bool wanted);
    void removeHaveRange(uint64_t start, uint64_t end);
    void denyRequest(RequestID requestID);
    const IndexSet& wanted() const { return wanted_; }
    const IndexSet& have() const { return have_; }
    bool wantsNothing() const { return wanted_.isEmpty(); }

    /// Takes a posting from a neighbour or, without one, posts it. False when the group is closed.
    bool onPosting(Bytes message, Neighbor* from);

    /// The stream that the descriptor names; a new one is shown to the listener first. Null for a bad descriptor.
    Ref<RecvCast> recvCastForDescriptor(Bytes descriptor);

    // For the manager, neighbours and streams.

    GroupManager& manager() const { return *manager_; }
    Instance& instance() const { return manager_->instance(); }
    IGroupListener& listener() const { return listener_; }
    IMetadataAdapter& streamMetadataAdapter() const;
    Time now() const;
    Seconds nowInSeconds() const;

    /// Nothing for a group without a key.
    std::optional<Data> joinProof(Bytes nonce) const;
    bool checkJoinProof(const RecvFlow& flow, std::optional<Bytes> proof) const;
    /// True when the flow has become a neighbour's main receive flow.
    bool admitJoin(RecvFlow& flow, bool addressed);
    void onNeighborJoined(Neighbor& neighbor);
    void onNeighborGone(Neighbor& neighbor, bool wasJoined);
    void updateRange();
    void deliverMessage(const UINT256& peerID, Bytes message);

    AddressSet ownAddresses() const;
    bool isOverConnected() const { return overConnected_; }
    Seconds memberLifetime() const { return (Seconds{settings_.memberLifetime} + 999) / 1000; }
    /// The first few membership messages lead to connections at once, without waiting for the gossip timer.
    void countQuickConnect();

    bool needsRequest(uint64_t index) const { return wanted_.contains(index) && !requested_.contains(index); }
    IndexSet requestCandidates(const IndexSet& offered) const;
    void refreshAvailability();
    uint64_t pickIndex(const IndexSet& candidates) const;
    /// Asks the listener. An index that it refuses is no longer wanted.
    bool confirmRequest(uint64_t index);
    void markRequested(uint64_t index) { requested_.addIndex(index); }
    void onIndexData(uint64_t index, Bytes object);
    void onIndexUnavailable(uint64_t index, Neighbor* asked);
    void offerRequest(const Ref<SwarmRequest>& request);

    GroupPosting* findOrCreatePosting(Bytes id, bool create);
    void queueFetch(GroupPosting& posting);

    void removeStream(const MulticastStream& stream);

private:
    /// Stands in for the operations on objects and flows that the layer leaves to its user.
    friend struct GroupAccess;

    Group(GroupManager& manager, IGroupListener& listener, void* context, GroupSettings settings);

    // group.cpp: life and neighbours.
    /// Null when the EPD gives no peer ID.
    Ref<Neighbor> findOrConnectNeighbor(Bytes epd, const RecvFlow* incoming);
    RingRange computeRange() const;

    // group_upkeep.cpp: the periodic work.
    void startUpkeep();
    Duration gossipJitter();
    void onGossipTimer(Time now);
    void connectDesired();
    void gossipOnce();
    void pruneNeighbors();
    void onMemberExpiryTimer(Time now);

    // group_swarm.cpp
    uint64_t pickRarest(const IndexSet& candidates) const;

    // group_postings.cpp
    Duration pushDelay();
    void onPushTimer(Time now);
    void onFetchTimer(Time now);
    void offerFetch(GroupPosting& posting, Time now);
    void onFetchTimeout(GroupPosting& posting, Time now);
    void onExpiryTimer(Time now);
    void forgetOldestPosting();
    void dropPostings();

    const Ref<GroupManager> manager_;
    IGroupListener& listener_;
    void* const context_;
    const GroupSettings settings_;
    bool closed_ = false;
    bool closeReported_ = false;

    std::map<Data, Ref<Heard>> members_;
    std::map<Data, Ref<Neighbor>> neighbors_;
    std::vector<Ref<Neighbor>> ring_;
    RingRange range_;
    /// Has many more neighbours than it wants, and tells them so.
    bool overConnected_ = false;
    uint64_t quickConnects_ = 0;
    Time lastGossip_ = 0;
    ScopedTimer gossipTimer_;
    ScopedTimer memberExpiryTimer_;

    IndexSet wanted_;
    IndexSet have_;
    /// Asked of some neighbour, and not answered yet.
    IndexSet requested_;
    /// How many neighbours have each index; kept for `RequestOrder::rarestFirst` alone.
    CountedIndexSet availability_;
    std::optional<Time> lastAvailabilityCount_;
    /// Those that the listener has yet to answer.
    List<Ref<SwarmRequest>> pendingRequests_;

    std::map<Data, Ref<GroupPosting>> postings_;
    /// The oldest first.
    std::deque<Ref<GroupPosting>> postingAges_;
    std::deque<Ref<GroupPosting>> fetchQueue_;
    Rotation<Neighbor> fetchRotation_;
    Rotation<Neighbor> pushRotation_;
    ScopedTimer fetchTimer_;
    ScopedTimer pushTimer_;
    ScopedTimer expiryTimer_;

    /// By ID. A closed stream stays for a while, so that neighbours cannot bring it back.
    std::map<Data, Ref<RecvCast>> streams_;
};

}  // namespace qf::rtmfp
