// The manager's groups, and the choke pass over their neighbours.

#include "rtmfp/group/group_manager.h"

#include <algorithm>

#include "rtmfp/core/instance.h"
#include "rtmfp/group/group.h"

namespace qf::rtmfp {
namespace {

/// Moves the `count` candidates that have the lowest keys to `selected`.
template <class Key>
void selectLowest(std::vector<Neighbor*>& candidates, size_t count, Key (Neighbor::*key)() const,
                  std::set<Neighbor*>& selected) {
    // Rates change with the clock, so each is read once.
    std::multimap<Key, Neighbor*> order;
    // Neighbours with equal keys keep the order they have among the candidates, since a multimap
    // inserts after its equals.
    for (Neighbor* candidate : candidates) order.emplace((candidate->*key)(), candidate);
    for (auto entry = order.begin(); entry != order.end() && count > 0; ++entry, --count)
        selected.insert(entry->second);
    // The picks leave the candidates, so a second call on the same list chooses among the rest and
    // adds to what the first one selected.
    std::erase_if(candidates, [&](Neighbor* candidate) { return selected.contains(candidate); });
}

}  // namespace

Ref<GroupManager> GroupManager::attach(Instance& instance, const Settings& settings) {
    const auto ownPeerID = instance.cryptoAdapter().ownPeerID();
    if (!ownPeerID || instance.groupManager()) return nullptr;
    auto manager = adoptRef(new GroupManager(instance, settings, *ownPeerID));
    instance.setGroupManager(manager);
    return manager;
}

// The seed is brought into the range from 1 to `randomMax() - 1`: 0 and the multiples of
// `randomMax()` give 1, while 5 stays 5.
GroupManager::GroupManager(Instance& instance, const Settings& settings, const UINT256& ownPeerID)
    : instance_(instance),
      settings_(settings),
      ownPeerID_(ownPeerID),
      random_(std::max(settings.seed % randomMax(), 1u)) {}

GroupManager::~GroupManager() = default;

bool GroupManager::addGroup(Group& group) {
    return groups_.emplace(group.groupID(), Ref<Group>(&group)).second;
}

// Compares the group as well as its ID, so that a group which `addGroup` refused cannot take out
// the one that holds the ID.
void GroupManager::removeGroup(const Group& group) {
    const auto entry = groups_.find(group.groupID());
    if (entry != groups_.end() && entry->second == &group) groups_.erase(entry);
}

void GroupManager::closeAllGroups() {
    safeForEach(groups_, [](const auto& entry) {
        // One listener may close another group, whose own listener may then be gone.
        if (!entry.second->isClosed()) entry.second->closeAndNotify();
    });
}

// The picks are made among the interested neighbours of all groups together, and whoever is left
// out is choked. With 7 interested, 4 rate picks and 1 optimistic pick, 5 end up unchoked.
void GroupManager::runChokePass() {
    bool downloading = false;
    std::vector<Neighbor*> neighbors;
    std::vector<Neighbor*> candidates;
    for (const auto& [groupID, group] : groups_) {
        // A single group that still wants something makes the whole pass go by receiving rates.
        // Sending rates count only when no group does.
        downloading |= !group->wantsNothing();
        for (const auto& [epd, neighbor] : group->neighbors()) {
            neighbor->drawOptimismRank();
            neighbors.push_back(neighbor.get());
            if (neighbor->isPeerInterested()) candidates.push_back(neighbor.get());
        }
    }

    std::set<Neighbor*> selected;
    selectLowest(candidates, settings_.ratePicks, downloading ? &Neighbor::recvRate : &Neighbor::sendRate, selected);
    selectLowest(candidates, settings_.optimisticPicks, &Neighbor::optimismRank, selected);
    for (Neighbor* neighbor : neighbors) selected.contains(neighbor) ? neighbor->unchoke() : neighbor->choke();
    selectedCount_ = selected.size();
}

}  // namespace qf::rtmfp
