#pragma once

#include "rtmfp/core/crypto_adapter.h"
#include "rtmfp/core/types.h"

namespace qf::rtmfp {

class Group;
class MulticastStream;
class RecvCast;

/// Names a neighbour's request for an object until it is answered.
using RequestID = Node;

/// The user of a group. It is called on the instance's thread, and must live until the group has closed. Any call may
/// close a stream, a neighbour or the group. Bytes are good during the call.
class IGroupListener {
public:
    virtual ~IGroupListener() = default;

    /// Not called for a plain `Group::close`.
    virtual void onGroupClosed(Group&, void* /*context*/) {}
    virtual void onNeighborConnected(Group&, void* /*context*/, const UINT256& /*peerID*/, const Certificate&) {}
    /// Only for a neighbour that was reported as connected, and not when the group closes.
    virtual void onNeighborDisconnected(Group&, void* /*context*/, const UINT256& /*peerID*/, const Certificate&) {}
    virtual void onRangeChanged(Group&, void* /*context*/) {}
    /// A message that a neighbour sent to this member alone. `reserved` is 0.
    virtual void onMessage(Group&, void* /*context*/, const UINT256& /*peerID*/, uint32_t /*reserved*/, Bytes) {}

    /// Asked before each request. False takes the index out of the wanted set.
    virtual bool shouldRequestIndex(Group&, void* /*context*/, uint64_t /*index*/) { return true; }
    /// A request came to nothing. The index is still wanted.
    virtual void onIndexUnavailable(Group&, void* /*context*/, uint64_t /*index*/) {}
    /// That neighbour's further requests wait for the answer.
    virtual void onIndexRequested(Group&, void* /*context*/, uint64_t /*index*/, RequestID) {}
    /// False makes the index wanted again.
    virtual bool onIndexData(Group&, void* /*context*/, uint64_t /*index*/, Bytes) { return true; }

    /// The place to set `MulticastStream::user`, or to close the stream.
    virtual void onNewRecvCast(Group&, void* /*context*/, RecvCast&) {}
    /// Whole messages, in order.
    virtual void onStreamData(MulticastStream&, void* /*streamContext*/, Bytes, uint64_t /*firstSequenceNumber*/,
                              uint64_t /*fragmentCount*/) {}
    virtual void onStreamEnded(MulticastStream&, void* /*streamContext*/, bool /*timedOut*/) {}
    /// Each new fragment, in the order of arrival.
    virtual void onStreamFragment(MulticastStream&, void* /*streamContext*/, uint64_t /*sequenceNumber*/) {}
    /// No neighbour can supply it in time. It is not asked for again, but may still be pushed.
    virtual void onFragmentUnavailable(RecvCast&, void* /*streamContext*/, uint64_t /*sequenceNumber*/) {}

    /// Once for each posting of another member. False keeps it from being passed on.
    virtual bool onPosting(Group&, void* /*context*/, Bytes) { return true; }
};

}  // namespace qf::rtmfp
