// What all flows of the group layer have in common.

#pragma once

#include "rtmfp/core/recv_flow.h"
#include "rtmfp/core/send_flow.h"

namespace qf::rtmfp {

/// What a flow is for. Its user state is a `Neighbor`, unless noted.
enum class GroupRole : uint32_t {
    /// An incoming main flow that has not been admitted yet; no user state.
    join = 0x100,
    main = 0x110,
    /// The user state of the sending end is the user's own.
    direct = 0x120,
    control = 0x130,
    /// An incoming multicast control flow whose stream is not known yet.
    multicastDescriptor = 0x140,
    /// These two belong to a `MulticastNeighbor`.
    multicastControl = 0x150,
    multicastData = 0x160,
    postingControl = 0x170,
    postingData = 0x180,
};

constexpr Priority kMainFlowPriority = 3;
constexpr Priority kSwarmPriority = 0;
constexpr Priority kPostingPriority = 1;
constexpr Priority kMulticastPriority = 1;

inline GroupRole roleOf(const Flow& flow) {
    return static_cast<GroupRole>(flow.groupRole());
}

inline void assignRole(Flow& flow, GroupRole role, void* userState) {
    flow.setGroupRole(static_cast<uint32_t>(role));
    flow.setUserState(userState);
}

/// Closes and forgets the flow, if there is one.
template <class F>
void dropFlow(Ref<F>& flow) {
    if (const Ref<F> dropped = std::move(flow)) dropped->close();
}

/// Lets an empty slot take the flow.
inline bool fillSlot(Ref<RecvFlow>& slot, RecvFlow& flow) {
    if (slot) return false;
    slot = Ref<RecvFlow>(&flow);
    return true;
}

}  // namespace qf::rtmfp
