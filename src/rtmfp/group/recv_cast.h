#pragma once

#include "rtmfp/group/multicast_stream.h"

namespace qf::rtmfp {

/// A stream that this member receives: it joins fragments into messages and hands those to the listener in order.
class RecvCast final : public MulticastStream {
public:
    /// A stream that the group does not know of yet. Null for a descriptor that must be refused.
    static Ref<RecvCast> parseDescriptor(Group& group, Bytes descriptor);
    /// The listener has seen the stream. Does nothing if it closed it.
    void start();

    RecvCast* asRecvCast() override { return this; }
    /// The stream is still relayed.
    void stopDelivering() { user.delivering = false; }

    void onPeerHaveUpdate(MulticastNeighbor& neighbor, const IndexSet& peerHas) override;

private:
    using MulticastStream::MulticastStream;

    void deliver() override;
    void skipTo(uint64_t sequenceNumber) override;
    void onClosed() override;

    void startDeliveryAt(uint64_t sequenceNumber);
    /// Delivers or passes over the message at `nextToDeliver_`. False when it must be waited for.
    bool deliverNext();
    /// The number after the message that starts at `first`, once all of it is held.
    std::optional<uint64_t> findEndOfMessage(uint64_t first);
    /// Nothing when one of the fragments has no data.
    static std::optional<Data> assemble(Fragments::const_iterator first, Fragments::const_iterator end);
    void end(bool timedOut);

    void startIdleTimer();
    void onIdleTimer(Time now);
    void onPushRotationTimer(Time now);

    bool deliveryStarted_ = false;
    bool ended_ = false;
    /// From `nextToDeliver_` up to here every fragment is held and none ends a message, so that a long message is
    /// searched only once.
    uint64_t searchedUpTo_ = 0;
    ScopedTimer idleTimer_;
    ScopedTimer pushRotationTimer_;
};

}  // namespace qf::rtmfp
