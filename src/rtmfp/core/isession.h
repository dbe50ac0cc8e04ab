#pragma once

#include "rtmfp/core/crypto_adapter.h"
#include "rtmfp/core/packet_unfragmenter.h"

namespace qf::rtmfp {

/// What a session ID names: a session, or the startup handler.
class ISession : public Object {
public:
    Instance& instance() const { return instance_; }

    /// Sends at most one packet.
    virtual SendResult onInterfaceWritable(InterfaceID interface, Priority priority) = 0;
    virtual const CryptoKey& getCryptoKey() const;
    virtual void onChunks(const ReceivedPacket& packet) = 0;
    /// A datagram that failed the check under `getCryptoKey`.
    virtual void onUndecodablePacket(Bytes /*datagram*/) {}

protected:
    ISession(Instance& instance, size_t fragmentedPacketLimit)
        : instance_(instance), unfragmenter_(fragmentedPacketLimit) {}

    /// Hands a packet that the chunk completes to `onChunks`. False for a malformed chunk.
    bool onFragmentChunk(Bytes payload, const ReceivedPacket& carrier);

    Instance& instance_;

private:
    void processReassembledPacket(Bytes plain, const ReceivedPacket& carrier);

    PacketUnfragmenter unfragmenter_;
};

}  // namespace qf::rtmfp
