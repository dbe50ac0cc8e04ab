// How a neighbour connects, joins, takes on its flows and closes.

#include "rtmfp/group/neighbor.h"

#include "rtmfp/core/instance.h"
#include "rtmfp/group/group.h"
#include "rtmfp/group/main_messages.h"
#include "rtmfp/group/recv_cast.h"

namespace qf::rtmfp {
namespace {

// Two minutes, in milliseconds, from connect() until the join must be complete.
constexpr Duration kJoinLimit = 120'000;
/// Gives the direct addresses a head start.
constexpr Duration kRelayDelay = 5000;
constexpr Duration kControlRateWindow = 30'000;

}  // namespace

// joinedAt_ holds the time of creation until checkJoined() replaces it. It is declared before
// lastKeepalive_, which is initialised from it.
Neighbor::Neighbor(Group& group, Data epd, const UINT256& peerID)
    : group_(&group),
      epd_(std::move(epd)),
      peerID_(peerID),
      joinedAt_(group.nowInSeconds()),
      lastKeepalive_(joinedAt_) {}

Neighbor::~Neighbor() = default;

void Neighbor::connect(const RecvFlow* incoming) {
    mainSend_ = group_->manager().openGroupFlow(GroupRole::main, incoming, epd_, kMainFlowPriority, this);
    if (!mainSend_) return close();
    group_->manager().setNeighborForFlow(*this, *mainSend_);
    joinTimer_ = group_->instance().scheduleMethod(this, &Neighbor::onJoinTimer, kJoinLimit);
    mainSend_->notifyWhenWritable();
    // Comes last, since a flow that fails on the spot closes the neighbour. With an incoming flow
    // no addresses are needed, as the new flow answers that one.
    if (!incoming) offerAddresses();
}

void Neighbor::offerAddresses() {
    const Heard* member = group_->findMember(epd_, false);
    // With no addresses to try, the neighbour stays until the peer completes the join or the join
    // timer closes it.
    if (!member) return;
    // The flow may fail on the spot, which closes the neighbour.
    safeForEach(member->addresses, [flow = mainSend_](const Sockaddr& address) {
        // The lambda keeps its own reference to the flow, because closing the neighbour drops
        // mainSend_ while the loop may still be running.
        flow->open({&address, 1}, address.origin() == AddressOrigin::relay ? kRelayDelay : 0);
    });
}

void Neighbor::onJoinTimer(Time) {
    // Reached only when the join is incomplete, since checkJoined() cancels the timer.
    close();
}

bool Neighbor::attachMainRecvFlow(RecvFlow& flow) {
    // connect() must have succeeded before this, as mainSend_ is used below; after close() the
    // first test keeps the call away from it.
    if (closing_ || !fillSlot(mainRecv_, flow)) return false;
    assignRole(flow, GroupRole::main, this);
    certificate_ = flow.copyFarCertificate().value_or(Certificate());
    // The hello has been waiting for this flow, so onMainFlowWritable() has to run again.
    mainSend_->notifyWhenWritable();
    return true;
}

void Neighbor::onMainFlowWritable() {
    if (!std::exchange(joinSent_, true) && !sendJoin()) return close();
    // The order of the tests matters: without the peer's flow, helloSent_ must stay false. A
    // neighbour that connects first sends its join, returns here, and sends the rest once
    // attachMainRecvFlow() asks for another turn.
    if (!mainRecv_ || std::exchange(helloSent_, true)) return;
    mainSend_->write(makeMessage(MainMessage::hello));
    mainSend_->write(
        makeMessage(group_->isParticipating() ? MainMessage::participating : MainMessage::notParticipating));
}

bool Neighbor::sendJoin() {
    // The proof depends on the far nonce, which is why the join is written when the flow becomes
    // writable and not in connect().
    const std::optional<Data> proof = group_->joinProof(mainSend_->getFarNonce());
    return static_cast<bool>(mainSend_->write(JoinMessage{group_->groupID(), proof, epd_}.encode()));
}

bool Neighbor::checkJoined() {
    if (!joined_ && mainRecv_ && joinSent_) {
        // Set before the calls below, so that a nested checkJoined() does not join a second time.
        joined_ = true;
        joinedAt_ = group_->nowInSeconds();
        joinTimer_.cancel();
        group_->onNeighborJoined(*this);
        sendMembership(false);
        if (!group_->wantsNothing() || !group_->have().isEmpty()) ensureControlFlow();
    }
    // The calls above may have closed the neighbour, so closing_ is read only now.
    return joined_ && !closing_;
}

Ref<SendFlow> Neighbor::openReturnFlow(GroupRole role, Priority priority, void* userState) {
    // The address argument is empty because the flow answers the peer's main flow, which must
    // therefore be there.
    return mainRecv_ ? group_->manager().openGroupFlow(role, mainRecv_.get(), {}, priority, userState) : nullptr;
}

bool Neighbor::attachDirectFlow(RecvFlow& flow) {
    if (!checkJoined()) return false;
    directFlows_.emplace_back(&flow);
    return true;
}

bool Neighbor::attachControlRecvFlow(RecvFlow& flow) {
    if (!checkJoined() || !fillSlot(controlRecv_, flow)) return false;
    flow.setRateWindow(kControlRateWindow);
    return true;
}

bool Neighbor::attachMulticastFlow(RecvFlow& flow) {
    if (!checkJoined()) return false;
    // Waits here until its descriptor names a stream; onMulticastDescriptor() then takes it out.
    pendingMulticastFlows_.emplace_back(&flow);
    return true;
}

bool Neighbor::attachPostingControlRecvFlow(RecvFlow& flow) {
    return checkJoined() && fillSlot(postingControlRecv_, flow);
}

bool Neighbor::attachPostingDataRecvFlow(RecvFlow& flow) {
    return checkJoined() && fillSlot(postingDataRecv_, flow);
}

void Neighbor::forgetFlow(const Flow& flow) {
    std::erase(roleOf(flow) == GroupRole::direct ? directFlows_ : pendingMulticastFlows_, &flow);
}

void Neighbor::onDirectFlowClosed(const Flow& flow) {
    // Taken off the list first, so that close() does not close it once more.
    forgetFlow(flow);
    close();
}

void Neighbor::sumDirectRates(double& sum) const {
    for (const Ref<Flow>& flow : directFlows_) addFlowRate(flow.get(), sum);
}

void Neighbor::onDirectMessage(Bytes message) {
    group_->deliverMessage(peerID_, message);
}

void Neighbor::onMulticastDescriptor(RecvFlow& flow, Bytes descriptor) {
    forgetFlow(flow);
    const Ref<RecvCast> stream = group_->recvCastForDescriptor(descriptor);
    MulticastNeighbor* relay = stream ? stream->neighborFor(*this, true) : nullptr;
    // The flow is closed when the group has no stream for the descriptor, when the stream takes no
    // part with this neighbour, or when the flow is not wanted. In the last case the neighbour is
    // still offered the stream below.
    if (!relay || !relay->attachControlRecvFlow(flow)) flow.close();
    if (relay) relay->ensureControlFlow();
}

void Neighbor::close() {
    if (std::exchange(closing_, true)) return;
    // onNeighborGone() may make the group release its reference, which could be the last.
    const Ref<Neighbor> self(this);
    joinTimer_.cancel();

    // Must come before dropFlow(), while mainSend_ still identifies the entry to remove.
    group_->manager().removeNeighborForFlow(mainSend_.get());
    dropFlow(mainSend_);
    dropFlow(mainRecv_);
    dropFlow(reservedFlow_);
    // The list is emptied before its flows are closed, so a forgetFlow() that arrives meanwhile
    // cannot disturb the loop.
    for (const Ref<Flow>& flow : std::exchange(directFlows_, {})) flow->close();
    closeSwarm();
    closePostings();
    for (const Ref<Flow>& flow : std::exchange(pendingMulticastFlows_, {})) flow->close();
    group_->onNeighborGone(*this, joined_);
}

void Neighbor::closeAndAbandon() {
    close();
    // close() may leave the control flow open for answers still due; this gives up those requests
    // as well.
    abandonRequests();
}

}  // namespace qf::rtmfp
