// Group members on the simulated network, with the parts that the group layer leaves to its user.

#pragma once

#include "rtmfp/group/group.h"
#include "rtmfp/group/recv_cast.h"
#include "support/rtmfp/simulator.h"

namespace qf::rtmfp {

struct GroupAccess {
    /// Answers a pending request, unless it has gone. Not for use within `onIndexRequested`.
    static void serve(Group& group, RequestID requestID, Bytes object);
    static void addHave(Group& group, uint64_t index);
    static void setReservedFlow(Neighbor& neighbor, Ref<Flow> flow) { neighbor.reservedFlow_ = std::move(flow); }
};

namespace sim {

constexpr std::string_view kGroupID = "g";

/// The null profile, with hashes that are long enough to name postings.
class LongHashCrypto final : public NullCryptoAdapter {
public:
    using NullCryptoAdapter::NullCryptoAdapter;

    size_t hashLength() override { return 32; }
    Data hash(Bytes bytes) override;
    Data hmac(Bytes key, Bytes bytes) override;
};

/// The content of an object, or of a stream's message, that has this number.
Data contentFor(uint64_t number, size_t length);

/// A host in one group. It serves and passes on objects, accepts every stream, and notes what happens.
class Member final : public IGroupListener {
public:
    static constexpr size_t kObjectLength = 100;

    /// Fills in the group ID and the seed.
    Member(Network& network, const std::string& identity, GroupSettings settings = {},
           GroupManager::Settings managerSettings = {});

    Instance& instance() { return host.instance(); }
    const UINT256& peerID() const { return manager->ownPeerID(); }
    size_t count(std::string_view event) const;

    Heard& learnOf(std::string_view identity, const Sockaddr& address);
    void connectTo(const Member& other);
    void runChokePassEvery(int32_t period);

    /// Makes this member the source of `stream`.
    void publish(const StreamDescriptor& descriptor);
    /// Cuts a message into fragments with the next numbers.
    void sendMessage(Bytes message, size_t fragmentLength);
    void endStream();

    const std::string name;
    /// Runs at the end of each call of the listener.
    std::function<void(const std::string& event)> onEvent;
    std::function<bool(uint64_t index)> approvesRequest = [](uint64_t) { return true; };
    bool acceptsObjects = true;
    bool servesObjects = true;
    bool forwardsPostings = true;

    /// A word for each call of the listener, some with a detail after it.
    std::vector<std::string> events;
    std::vector<std::string> postings;
    std::vector<RequestID> requests;
    std::vector<uint64_t> indicesAskedFor;
    std::map<uint64_t, Data> objects;
    std::vector<Data> streamMessages;
    Ref<RecvCast> stream;

    LongHashCrypto crypto;
    Ref<GroupManager> manager;
    Ref<Group> group;
    /// Last, because its end still calls the listener.
    Host host;

private:
    void note(const std::string& event);

    void onGroupClosed(Group&, void*) override { note("closed"); }
    void onNeighborConnected(Group&, void*, const UINT256&, const Certificate& certificate) override;
    void onNeighborDisconnected(Group&, void*, const UINT256&, const Certificate& certificate) override;
    void onRangeChanged(Group&, void*) override { note("range"); }
    void onMessage(Group&, void*, const UINT256&, uint32_t, Bytes message) override;
    bool shouldRequestIndex(Group&, void*, uint64_t index) override;
    void onIndexUnavailable(Group&, void*, uint64_t index) override { note("unavailable " + std::to_string(index)); }
    void onIndexRequested(Group&, void*, uint64_t index, RequestID requestID) override;
    bool onIndexData(Group&, void*, uint64_t index, Bytes object) override;
    void onNewRecvCast(Group&, void*, RecvCast& cast) override;
    void onStreamData(MulticastStream&, void*, Bytes message, uint64_t first, uint64_t fragmentCount) override;
    void onStreamEnded(MulticastStream&, void*, bool timedOut) override { note(timedOut ? "timeout" : "ended"); }
    void onStreamFragment(MulticastStream&, void*, uint64_t) override { note("fragment"); }
    void onFragmentUnavailable(RecvCast&, void*, uint64_t number) override { note("lost " + std::to_string(number)); }
    bool onPosting(Group&, void*, Bytes message) override;

    uint64_t nextSequenceNumber_ = 1;
};

/// Members that join through the first of them.
class Crowd {
public:
    explicit Crowd(Network& network, size_t count = 0, const GroupSettings& settings = {});

    auto begin() const { return members.begin(); }
    auto end() const { return members.end(); }
    Member& operator[](size_t index) const { return *members[index]; }

    Member& add(const GroupSettings& settings = {});
    /// Adds a member that is connected to the last one, and seeks no other neighbours.
    Member& addToChain(GroupSettings settings = {});

    /// Whether each member's nearest neighbours on both sides are the nearest members that there are.
    bool isRingWhole() const;
    bool all(const std::function<bool(const Member&)>& condition) const;
    /// Asks `condition` ten times a second.
    bool runUntil(const std::function<bool()>& condition, Duration limit);
    bool runUntilAll(const std::function<bool(const Member&)>& condition, Duration limit);
    bool settle(Duration limit = 180'000);

    std::vector<std::unique_ptr<Member>> members;

private:
    Member& make(const GroupSettings& settings);

    Network& network_;
    size_t made_ = 0;
};

}  // namespace sim
}  // namespace qf::rtmfp
