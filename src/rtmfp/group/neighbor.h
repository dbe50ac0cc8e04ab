#pragma once

#include <deque>
#include <map>
#include <set>

#include "rtmfp/group/group_flow.h"
#include "rtmfp/group/messages.h"

namespace qf::rtmfp {

class Group;
class GroupPosting;
struct MembershipMessage;

/// A reading of `Instance::secondsCounter`, or a difference of two. Signed, because gossip tells of times before the
/// instance began.
using Seconds = int64_t;
using AddressSet = std::set<Sockaddr>;

/// A peer of a group with which this member has, or is opening, a pair of main flows. It has joined once both exist and
/// both ends have introduced themselves; all other flows answer the main ones. The group holds it until it closes.
class Neighbor final : public Object {
public:
    Neighbor(Group& group, Data epd, const UINT256& peerID);
    ~Neighbor() override;

    const Data& epd() const { return epd_; }
    const UINT256& peerID() const { return peerID_; }
    /// Empty until the peer's main flow is admitted.
    const Certificate& certificate() const { return certificate_; }
    /// This member's address as the peer sees it.
    const std::optional<Sockaddr>& reportedAddress() const { return reportedAddress_; }
    /// Of the session; 0 without one.
    Duration latency() const { return mainSend_ ? mainSend_->sessionSmoothedRTT() : 0; }
    Duration timeout() const { return mainSend_ ? mainSend_->sessionERTO() : 0; }

    // neighbor.cpp: life and flows.

    /// Opens the main send flow in answer to `incoming` or, without one, to the member's addresses. Closes the
    /// neighbour when it cannot.
    void connect(const RecvFlow* incoming);
    void onMainFlowWritable();
    /// Completes the join if that is due. False for a neighbour that is closing.
    bool checkJoined();
    void close();
    void closeAndAbandon();
    bool isClosing() const { return closing_; }

    /// A flow in answer to the peer's main flow. Null once the neighbour is closing.
    Ref<SendFlow> openReturnFlow(GroupRole role, Priority priority, void* userState);
    // Each is false for a flow that is not wanted.
    bool attachMainRecvFlow(RecvFlow& flow);
    bool attachDirectFlow(RecvFlow& flow);
    bool attachControlRecvFlow(RecvFlow& flow);
    bool attachMulticastFlow(RecvFlow& flow);
    bool attachPostingControlRecvFlow(RecvFlow& flow);
    bool attachPostingDataRecvFlow(RecvFlow& flow);
    /// For a direct flow, or a multicast flow that has not named its stream.
    void forgetFlow(const Flow& flow);
    /// For a user to whom the loss of a direct flow is the loss of the neighbour. The layer itself only forgets the
    /// flow.
    void onDirectFlowClosed(const Flow& flow);

    void onDirectMessage(Bytes message);
    void onMulticastDescriptor(RecvFlow& flow, Bytes descriptor);

    // neighbor_membership.cpp

    void onMainMessage(Bytes message);
    void sendMembership(bool replyWanted);
    /// Now and then asks a peer that this member does not need whether it needs this member.
    void keepalive();
    void pruneIfDue();
    bool isPeerOverConnected() const { return peerOverConnected_; }
    bool isPeerParticipating() const { return peerParticipating_; }

    // neighbor_swarm.cpp

    void onControlMessage(Bytes message);
    void sendHaveUpdate(uint64_t start, uint64_t end, bool removed);
    /// The group's wanted set has grown, or shrunk.
    void reviewInterest(bool grown);
    void requestMore();
    /// True when the next request can be served at once.
    bool serveNextRequest();
    void sendDenyIndex(uint64_t index);
    void choke();
    void unchoke();
    const IndexSet& peerHas() const { return peerHas_; }
    bool isPeerInterested() const { return peerInterested_; }
    uint32_t optimismRank() const { return optimismRank_; }
    void drawOptimismRank();

    // neighbor_postings.cpp

    void onPostingControlMessage(Bytes message);
    void onPostingData(Bytes message);
    void addToPush(GroupPosting& posting);
    /// Tells how many postings it announced or sent.
    size_t pushPostings();
    /// Makes this neighbour the posting's source, unless the request cannot be sent.
    bool requestPosting(GroupPosting& posting);
    void forgetFetch(GroupPosting& posting) { fetching_.erase(&posting); }

    // Bytes per second; a flow that is absent adds nothing.

    double recvRate() const { return rateOf(controlRecv_.get()); }
    double sendRate() const { return rateOf(controlSend_.get()); }
    static void addFlowRate(const Flow* flow, double& sum) { sum += rateOf(flow); }
    void sumControlRecvRate(double& sum) const { addFlowRate(controlRecv_.get(), sum); }
    void sumControlSendRate(double& sum) const { addFlowRate(controlSend_.get(), sum); }
    void sumPostingControlRecvRate(double& sum) const { addFlowRate(postingControlRecv_.get(), sum); }
    void sumPostingDataRecvRate(double& sum) const { addFlowRate(postingDataRecv_.get(), sum); }
    void sumPostingControlSendRate(double& sum) const { addFlowRate(postingControlSend_.get(), sum); }
    void sumPostingDataSendRate(double& sum) const { addFlowRate(postingDataSend_.get(), sum); }
    void sumReservedRate(double& sum) const { addFlowRate(reservedFlow_.get(), sum); }
    void sumDirectRates(double& sum) const;

private:
    friend struct GroupAccess;

    static double rateOf(const Flow* flow) { return flow ? flow->currentRate() : 0; }

    // neighbor.cpp
    void offerAddresses();
    bool sendJoin();
    void onJoinTimer(Time now);

    // neighbor_membership.cpp
    std::optional<Sockaddr> observedAddress() const;
    void onMembership(const MembershipMessage& message);
    void learnPeerAddresses(const std::optional<std::vector<Sockaddr>>& advertised);
    void onPruneCheck();
    bool isPastProbation() const;

    // neighbor_swarm.cpp
    /// True only when it opened the flow, which tells the peer all there is to tell.
    bool ensureControlFlow();
    void sendHaveSet();
    bool isInterestedInPeer() const;
    void updateInterest() { setInterest(isInterestedInPeer()); }
    void setInterest(bool interested);
    void onHaveMessage(bool added, Bytes payload);
    bool mayRequest() const;
    void onRequest(ByteReader in);
    void onDenied(ByteReader in);
    void onData(ByteReader in);
    void abandonRequests();
    bool awaitsAnswers() const;
    void closeSwarm();
    void onLingerTimer(Timer& timer);

    // neighbor_postings.cpp
    bool ensurePostingControlFlow();
    bool ensurePostingDataFlow();
    void onAnnounce(ByteReader ids);
    void onPostingRequest(Bytes id);
    void onPostingReply(Bytes id, bool notAvailable);
    void closePostings();

    const Ref<Group> group_;
    const Data epd_;
    const UINT256 peerID_;
    Certificate certificate_;
    std::optional<Sockaddr> reportedAddress_;

    Ref<SendFlow> mainSend_;
    Ref<RecvFlow> mainRecv_;
    /// Closed with the neighbour and counted in its rates; nothing in the layer opens one.
    Ref<Flow> reservedFlow_;
    std::vector<Ref<Flow>> directFlows_;
    std::vector<Ref<Flow>> pendingMulticastFlows_;
    ScopedTimer joinTimer_;
    Seconds joinedAt_;
    Seconds lastKeepalive_;
    bool joinSent_ = false;
    bool helloSent_ = false;
    bool joined_ = false;
    bool closing_ = false;
    bool peerOverConnected_ = false;
    bool peerParticipating_ = false;

    Ref<SendFlow> controlSend_;
    /// May stay open after the neighbour has closed, while answers are still coming in.
    Ref<RecvFlow> controlRecv_;
    IndexSet peerHas_;
    /// This member's requests that the peer has not answered.
    std::set<uint64_t> outstanding_;
    /// The peer's requests that have not been offered to the listener yet.
    std::deque<uint64_t> peerRequests_;
    uint32_t optimismRank_ = UINT32_MAX;
    /// Since the last unchoke.
    uint64_t denyCount_ = 0;
    /// As the peer was last told.
    bool interested_ = false;
    bool peerInterested_ = false;
    bool unchokingPeer_ = false;
    bool unchokedByPeer_ = false;
    bool awaitingListener_ = false;

    Ref<SendFlow> postingControlSend_;
    Ref<RecvFlow> postingControlRecv_;
    Ref<SendFlow> postingDataSend_;
    Ref<RecvFlow> postingDataRecv_;
    /// Each holds this neighbour, and leaves the set when it lets go.
    std::set<GroupPosting*> fetching_;
    /// By ID.
    std::map<Data, Ref<GroupPosting>> toPush_;
};

/// A neighbour's request for an object, while it is being served.
class SwarmRequest final : public Object {
public:
    SwarmRequest(Neighbor& asking, uint64_t askedFor) : neighbor(&asking), index(askedFor) {}

    bool isDenied() const { return denied_; }
    void deny() {
        denied_ = true;
        neighbor->sendDenyIndex(index);
    }

    const Ref<Neighbor> neighbor;
    const uint64_t index;

private:
    bool denied_ = false;
};

}  // namespace qf::rtmfp
