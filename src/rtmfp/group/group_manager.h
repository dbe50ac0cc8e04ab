#pragma once

#include <map>

#include "rtmfp/group/group_flow.h"
#include "rtmfp/util/random.h"

namespace qf::rtmfp {

class Group;
class Neighbor;

/// The group layer of one instance: it holds the groups, and is the API adapter of all their flows. Like everything in
/// the layer it is used on the instance's thread alone, and only while the instance exists.
class GroupManager final : public IGroupManager, private IAPIAdapter {
public:
    struct Settings {
        /// How many interested neighbours a choke pass unchokes by their rates, and how many more by chance.
        uint32_t ratePicks = 4;
        uint32_t optimisticPicks = 1;
        /// Should differ widely between members: small seeds begin with small draws. 1 stands in for the seeds that
        /// would never change.
        uint32_t seed = 1;
    };

    /// Gives the instance a group layer. Null when it has one, or has no peer ID.
    static Ref<GroupManager> attach(Instance& instance, const Settings& settings);
    ~GroupManager() override;

    Instance& instance() const { return instance_; }
    const UINT256& ownPeerID() const { return ownPeerID_; }

    /// Decides whose requests for objects are served, in all groups. Nothing in the layer schedules it.
    void runChokePass();
    /// How many neighbours the last pass left unchoked.
    size_t selectedCount() const { return selectedCount_; }

    IAPIAdapter& adapterFace() override { return *this; }
    void closeAllGroups() override;

    // For groups, neighbours and streams.

    static constexpr uint32_t randomMax() { return JunkyRandomSource::maxValue(); }
    uint32_t nextRandom() { return random_.next(); }
    /// Between 0 and 1, never either.
    double nextRandomFraction() { return nextRandom() / static_cast<double>(randomMax()); }

    /// A flow in answer to `incoming` or, without one, to `epd`. `userState` must outlive the open flow.
    Ref<SendFlow> openGroupFlow(GroupRole role, const RecvFlow* incoming, Bytes epd, Priority priority,
                                void* userState);

    /// False when its ID is taken.
    bool addGroup(Group& group);
    void removeGroup(const Group& group);
    void setNeighborForFlow(Neighbor& neighbor, const SendFlow& mainFlow) { neighborsByFlow_[&mainFlow] = &neighbor; }
    void removeNeighborForFlow(const SendFlow* mainFlow) { neighborsByFlow_.erase(mainFlow); }

private:
    GroupManager(Instance& instance, const Settings& settings, const UINT256& ownPeerID);

    // group_manager_flows.cpp
    void onRecvFlow(RecvFlow& flow) override;
    void onRecvFlowMessage(RecvFlow& flow, void* userState, Bytes message, uint64_t, size_t) override;
    void onRecvFlowClosed(RecvFlow& flow, void* userState, RecvFlowEnd) override;
    bool onSendFlowWritable(SendFlow& flow, void* userState) override;
    void onSendFlowClosed(SendFlow& flow, void* userState, uint64_t) override;
    /// The flow's new owner, or null when it is not wanted.
    void* attachToOwner(RecvFlow& flow);
    bool onJoinMessage(RecvFlow& flow, Bytes message);

    Instance& instance_;
    const Settings settings_;
    const UINT256 ownPeerID_;
    JunkyRandomSource random_;
    size_t selectedCount_ = 0;
    std::map<Data, Ref<Group>> groups_;
    std::map<const SendFlow*, Neighbor*> neighborsByFlow_;
};

}  // namespace qf::rtmfp
