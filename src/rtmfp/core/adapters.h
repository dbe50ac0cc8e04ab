// Everything outside the engine, apart from cryptography. Adapters belong to whoever builds the instance, outlive it,
// and are called on its thread.

#pragma once

#include "rtmfp/core/types.h"
#include "rtmfp/util/sockaddr.h"

namespace qf::rtmfp {

/// Clock, wake-ups and sockets. No operation may call back into the instance before it returns, except for
/// `Instance::howLongToSleep`.
class IPlatformAdapter {
public:
    virtual ~IPlatformAdapter() = default;

    virtual Time getCurrentTime() = 0;
    /// The instance must be woken sooner than `Instance::howLongToSleep` last said.
    virtual void onTimersChanged() {}
    /// Asks for a call of `Instance::doWork`.
    virtual void doLater() = 0;
    /// Asks for calls of `Instance::onInterfaceWritable`, until one has nothing more to send.
    virtual void notifyWhenInterfaceWritable(PlatformInterfaceID interface) = 0;
    /// A datagram that cannot be sent is lost.
    virtual void writePacket(Bytes datagram, const Sockaddr& destination, PlatformInterfaceID interface) = 0;
    virtual void onShutdownComplete() {}
};

/// Translates between a flow's metadata text and its bytes on the wire.
class IMetadataAdapter {
public:
    virtual ~IMetadataAdapter() = default;

    virtual std::optional<Data> encodeMetadata(std::string_view text) = 0;
    virtual std::optional<std::string> decodeMetadata(Bytes bytes) = 0;
    /// The number in the metadata of a group flow; nothing for any other flow.
    virtual std::optional<uint32_t> parseGroupMetadata(std::string_view /*text*/) { return std::nullopt; }
    virtual std::optional<std::string> formatGroupMetadata(uint32_t /*number*/) { return std::nullopt; }
};

enum class RecvFlowEnd { complete, sessionClosed };

/// The user of flows. A callback may use any flow and may shut the instance down, but must not destroy it.
class IAPIAdapter {
public:
    virtual ~IAPIAdapter() = default;

    /// A flow that is not accepted during this call is rejected.
    virtual void onRecvFlow(RecvFlow& /*flow*/) {}
    /// `message` is good during the call.
    virtual void onRecvFlowMessage(RecvFlow& /*flow*/, void* /*userState*/, Bytes /*message*/,
                                   uint64_t /*sequenceNumber*/, size_t /*fragmentCount*/) {}
    /// Not called for a flow that the user closed.
    virtual void onRecvFlowClosed(RecvFlow& /*flow*/, void* /*userState*/, RecvFlowEnd /*end*/) {}
    /// Called again, for as long as the flow is writable, until it answers false.
    virtual bool onSendFlowWritable(SendFlow& /*flow*/, void* /*userState*/) { return false; }
    /// Not called for a flow that the user closed. The code is 0 unless the peer gave one.
    virtual void onSendFlowClosed(SendFlow& /*flow*/, void* /*userState*/, uint64_t /*exceptionCode*/) {}
    /// Once for each receipt that asked for it, also after the flow has closed.
    virtual void onWriteResult(SendFlow& /*flow*/, void* /*userState*/, WriteReceipt& /*receipt*/, bool /*delivered*/) {
    }

    /// A hello that is meant for another endpoint.
    virtual void onUnmatchedIHello(Bytes /*epd*/, Bytes /*tag*/, const Sockaddr& /*source*/, InterfaceID) {}
    /// An answer to a hello that no opening session sent.
    virtual void onUnmatchedTag(Bytes /*tag*/, const Sockaddr& /*source*/) {}

    /// The peer's address has changed.
    virtual void onRecvFlowNotify(RecvFlow& /*flow*/, void* /*userState*/) {}
    virtual void onSendFlowNotify(SendFlow& /*flow*/, void* /*userState*/) {}
};

/// What an instance knows of the group layer.
class IGroupManager : public Object {
public:
    /// Gets the new receive flows that carry group metadata, in place of the user.
    virtual IAPIAdapter& adapterFace() = 0;
    /// The instance is shutting down; its sessions are closed next. May be called again.
    virtual void closeAllGroups() = 0;
};

}  // namespace qf::rtmfp
