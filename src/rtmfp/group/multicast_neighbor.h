#pragma once

#include "rtmfp/group/bit_vector.h"
#include "rtmfp/group/multicast_data.h"
#include "rtmfp/group/neighbor.h"

namespace qf::rtmfp {

class MulticastStream;

/// One neighbour's part in one stream: a pair of control flows, a pair of data flows, and what each end has told the
/// other. The stream holds it until it closes.
class MulticastNeighbor final : public Object {
public:
    /// Sequence numbers fall into this many classes by their remainder; a neighbour is asked to push whole classes.
    static constexpr size_t kPushClasses = 8;

    MulticastNeighbor(MulticastStream& stream, Neighbor& neighbor);
    ~MulticastNeighbor() override;

    Neighbor& neighbor() const { return *neighbor_; }
    void close();

    /// Offers the stream to the peer, once. False when there is no flow.
    bool ensureControlFlow();
    // Each is false for a flow that is not wanted.
    bool attachControlRecvFlow(RecvFlow& flow);
    bool attachDataRecvFlow(RecvFlow& flow);

    void onControlMessage(Bytes message);
    void onDataMessage(Bytes message);

    /// False unless it was sent, which needs a `version` that the peer has not seen.
    bool sendHaveMap(const IndexSet& have, uint64_t version);
    bool sendFragment(const MulticastData& fragment);
    void requestFragment(const MulticastData& fragment);
    /// False when the peer has been asked for that class already, or cannot be.
    bool askPush(size_t pushClass);
    /// Takes back the request to push the class of that number, if there was one.
    void cancelPush(uint64_t sequenceNumber);

    bool peerHas(uint64_t sequenceNumber) const { return peerHas_.contains(sequenceNumber); }
    bool wantsPush(uint64_t sequenceNumber) const;
    /// Very long without a control flow.
    Duration roundTripTime() const;

private:
    void applyRateWindow(Flow& flow) const;
    void sendPushMap();
    void onHaveMap(Bytes payload);

    const Ref<MulticastStream> stream_;
    const Ref<Neighbor> neighbor_;
    Ref<SendFlow> controlSend_;
    Ref<RecvFlow> controlRecv_;
    Ref<SendFlow> dataSend_;
    Ref<RecvFlow> dataRecv_;

    /// The classes that the peer wants pushed, and those that it was asked to push.
    BitVector pushMap_;
    BitVector pullMap_{kPushClasses};
    IndexSet peerHas_;
    uint64_t peerLowWater_ = 0;
    uint64_t lastVersionSent_ = 0;
    bool closed_ = false;
};

}  // namespace qf::rtmfp
