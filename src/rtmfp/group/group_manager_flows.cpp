// Opening and accepting group flows, and handing their events to whoever owns them.

#include "rtmfp/core/instance.h"
#include "rtmfp/group/group.h"
#include "rtmfp/group/main_messages.h"
#include "rtmfp/group/multicast_neighbor.h"

namespace qf::rtmfp {
namespace {

constexpr uint32_t kSendCapacity = 65536;
constexpr uint32_t kSmallCapacity = 0x1fc00;
constexpr uint32_t kLargeCapacity = 0xfffc00;

// The sender looks a kind up by `sendRole` and the receiver by `metadataNumber`. The first match
// wins, so neither column may hold a value twice.
struct FlowKind {
    uint32_t metadataNumber;
    GroupRole sendRole;
    /// How the flow starts at the receiving end.
    GroupRole recvRole;
    uint32_t capacity;
    ReceiveMode mode;
};

// Kinds 28 and 17 start at the receiver in a role of their own, since a join or a descriptor
// message has to be handled before the flow can count as main or multicast control.
constexpr FlowKind kFlowKinds[] = {
    {28, GroupRole::main, GroupRole::join, kSmallCapacity, ReceiveMode::inOrder},
    {29, GroupRole::direct, GroupRole::direct, kLargeCapacity, ReceiveMode::inOrder},
    {21, GroupRole::control, GroupRole::control, kLargeCapacity, ReceiveMode::inOrder},
    {17, GroupRole::multicastControl, GroupRole::multicastDescriptor, kSmallCapacity, ReceiveMode::inOrder},
    {18, GroupRole::multicastData, GroupRole::multicastData, kLargeCapacity, ReceiveMode::onArrival},
    {24, GroupRole::postingControl, GroupRole::postingControl, kLargeCapacity, ReceiveMode::inOrder},
    {25, GroupRole::postingData, GroupRole::postingData, kLargeCapacity, ReceiveMode::onArrival},
};

// Serves both columns, as `field` points to the member to compare. `join` and
// `multicastDescriptor` appear in no `sendRole`, so looking them up there gives null.
const FlowKind* findKind(auto FlowKind::*field, auto value) {
    for (const FlowKind& kind : kFlowKinds) {
        if (kind.*field == value) return &kind;
    }
    return nullptr;
}

// A flow's owner is held for the whole event, since the listener may close it.

Ref<Neighbor> neighborOf(void* userState) {
    // The cast checks nothing. The caller must know from the flow's role that the user state is a
    // `Neighbor`.
    return Ref<Neighbor>(static_cast<Neighbor*>(userState));
}

Ref<MulticastNeighbor> multicastNeighborOf(void* userState) {
    return Ref<MulticastNeighbor>(static_cast<MulticastNeighbor*>(userState));
}

// Roles that reach the default are refused: a join flow has no owner until it is admitted, and
// multicast data belongs to a `MulticastNeighbor`.
bool attachToNeighbor(Neighbor& neighbor, RecvFlow& flow) {
    switch (roleOf(flow)) {
        case GroupRole::direct: return neighbor.attachDirectFlow(flow);
        case GroupRole::control: return neighbor.attachControlRecvFlow(flow);
        case GroupRole::multicastDescriptor: return neighbor.attachMulticastFlow(flow);
        case GroupRole::postingControl: return neighbor.attachPostingControlRecvFlow(flow);
        case GroupRole::postingData: return neighbor.attachPostingDataRecvFlow(flow);
        default: return false;
    }
}

// Losing a main, control or posting flow closes the whole neighbour, while a direct or descriptor
// flow is merely forgotten. A multicast flow closes its `MulticastNeighbor`, and a join flow has
// no owner to tell.
void onFlowClosed(Flow& flow, void* userState) {
    switch (roleOf(flow)) {
        case GroupRole::main:
        case GroupRole::control:
        case GroupRole::postingControl:
        case GroupRole::postingData: return neighborOf(userState)->close();
        case GroupRole::direct:
        case GroupRole::multicastDescriptor: return neighborOf(userState)->forgetFlow(flow);
        case GroupRole::multicastControl:
        case GroupRole::multicastData: return multicastNeighborOf(userState)->close();
        case GroupRole::join: return;
    }
}

}  // namespace

// Null when no kind is sent in this role, when the metadata cannot be formatted, or when the
// instance opens no flow. With `incoming`, `epd` is ignored and the new flow is tied to the one it
// answers.
Ref<SendFlow> GroupManager::openGroupFlow(GroupRole role, const RecvFlow* incoming, Bytes epd, Priority priority,
                                          void* userState) {
    const FlowKind* kind = findKind(&FlowKind::sendRole, role);
    const auto metadata = kind ? instance_.metadataAdapter().formatGroupMetadata(kind->metadataNumber) : std::nullopt;
    if (!metadata) return nullptr;

    Ref<SendFlow> flow = incoming ? instance_.openReturnFlow(*incoming, *metadata, kSendCapacity, priority, userState)
                                  : instance_.openFlowToEPD(epd, *metadata, priority, userState);
    if (!flow) return nullptr;
    // From here on the flow's events come to this manager, which reads the role to learn the type
    // of the user state. Both are therefore set before the caller gets the flow.
    flow->setAPIAdapter(*this);
    assignRole(*flow, role, userState);
    if (incoming) flow->setReturnFlowAssociation(*incoming);
    return flow;
}

// A flow is left unaccepted when its metadata names no group kind or when no owner takes it. Join
// flows are the exception: they are accepted with a null owner, because only their message tells
// which group they are for.
void GroupManager::onRecvFlow(RecvFlow& flow) {
    const auto number = instance_.metadataAdapter().parseGroupMetadata(flow.metadata());
    const FlowKind* kind = number ? findKind(&FlowKind::metadataNumber, *number) : nullptr;
    if (!kind) return;

    // Comes before `attachToOwner`, which chooses by the role.
    assignRole(flow, kind->recvRole, nullptr);
    void* owner = attachToOwner(flow);
    if (owner || kind->recvRole == GroupRole::join) flow.accept(kind->capacity, owner, kind->mode);
}

// A flow finds its owner through the send flow it answers, and one that answers nothing gets none.
// Except for multicast data, that must be a flow registered with `setNeighborForFlow`: a direct
// flow answering the one registered for neighbour A goes to A.
void* GroupManager::attachToOwner(RecvFlow& flow) {
    const SendFlow* answered = flow.associatedSendFlow();
    if (!answered) return nullptr;

    if (roleOf(flow) == GroupRole::multicastData) {
        // Only on this manager's own multicast control flows is the user state known to be a
        // `MulticastNeighbor`, so adapter and role are checked before the cast.
        if (&answered->apiAdapter() != this || roleOf(*answered) != GroupRole::multicastControl) return nullptr;
        void* owner = answered->userState();
        return multicastNeighborOf(owner)->attachDataRecvFlow(flow) ? owner : nullptr;
    }
    const auto entry = neighborsByFlow_.find(answered);
    if (entry == neighborsByFlow_.end()) return nullptr;
    const Ref<Neighbor> neighbor(entry->second);
    return attachToNeighbor(*neighbor, flow) ? neighbor.get() : nullptr;
}

// A join without an addressee counts as meant for this member. One that names another member is
// not refused here, but reaches `admitJoin` with false as its last argument. The proof is checked
// first, so a join that fails it admits nobody.
bool GroupManager::onJoinMessage(RecvFlow& flow, Bytes message) {
    const auto join = JoinMessage::parse(message);
    if (!join) return false;
    const auto addressee =
        join->addressee ? instance_.cryptoAdapter().peerIDFromCertificate(*join->addressee) : ownPeerID_;
    const auto entry = groups_.find(toData(join->groupID));
    if (!addressee || entry == groups_.end()) return false;

    // This reference keeps the group alive through both calls, even if its entry in `groups_` is
    // erased meanwhile.
    const Ref<Group> group = entry->second;
    return group->checkJoinProof(flow, join->proof) && group->admitJoin(flow, *addressee == ownPeerID_);
}

// The role is read anew for each message. When handling one message changes a flow's role, the
// next one goes to the handler of the new role.
void GroupManager::onRecvFlowMessage(RecvFlow& flow, void* userState, Bytes message, uint64_t, size_t) {
    switch (roleOf(flow)) {
        case GroupRole::join:
            if (!onJoinMessage(flow, message)) flow.close();
            return;
        case GroupRole::main: return neighborOf(userState)->onMainMessage(message);
        case GroupRole::direct: return neighborOf(userState)->onDirectMessage(message);
        case GroupRole::control: return neighborOf(userState)->onControlMessage(message);
        case GroupRole::multicastDescriptor: return neighborOf(userState)->onMulticastDescriptor(flow, message);
        case GroupRole::multicastControl: return multicastNeighborOf(userState)->onControlMessage(message);
        case GroupRole::multicastData: return multicastNeighborOf(userState)->onDataMessage(message);
        case GroupRole::postingControl: return neighborOf(userState)->onPostingControlMessage(message);
        case GroupRole::postingData: return neighborOf(userState)->onPostingData(message);
    }
}

// A main flow passes the event on and yields false. For control flows the result is that of
// `serveNextRequest`, and the `&&` keeps it from being called for other roles.
bool GroupManager::onSendFlowWritable(SendFlow& flow, void* userState) {
    if (roleOf(flow) == GroupRole::main) neighborOf(userState)->onMainFlowWritable();
    return roleOf(flow) == GroupRole::control && neighborOf(userState)->serveNextRequest();
}

// An incoming control flow ends its neighbour by `closeAndAbandon`, whereas a closed control send
// flow leads to a plain `close`.
void GroupManager::onRecvFlowClosed(RecvFlow& flow, void* userState, RecvFlowEnd) {
    if (roleOf(flow) == GroupRole::control) return neighborOf(userState)->closeAndAbandon();
    onFlowClosed(flow, userState);
}

void GroupManager::onSendFlowClosed(SendFlow& flow, void* userState, uint64_t) {
    // The user opens direct send flows, and they may outlive the neighbour, which keeps none of them.
    if (roleOf(flow) != GroupRole::direct) onFlowClosed(flow, userState);
}

}  // namespace qf::rtmfp
