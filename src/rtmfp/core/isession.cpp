/*
 * Gives sessions and the startup handler their default key and their handling of fragments. A
 * completed packet is parsed like a received one and goes back into the subclass's onChunks.
 */
#include "rtmfp/core/isession.h"

#include "rtmfp/core/instance.h"

namespace qf::rtmfp {

const CryptoKey& ISession::getCryptoKey() const {
    return instance_.cryptoAdapter().getDefaultKey();
}

bool ISession::onFragmentChunk(Bytes payload, const ReceivedPacket& carrier) {
    // Fragments within fragments would let one datagram drive the recursion as deep as it likes.
    if (carrier.reassembled) return true;

    const auto fragment = PacketFragment::parse(payload);
    if (!fragment) return false;
    if (const auto plain = unfragmenter_.addFragment(*fragment, carrier, instance_.getCurrentTime())) {
        processReassembledPacket(*plain, carrier);
    }
    return true;
}

void ISession::processReassembledPacket(Bytes plain, const ReceivedPacket& carrier) {
    auto packet = ReceivedPacket::parse(plain, carrier.source);
    if (!packet || packet->mode() != carrier.mode()) return;
    // Has to be set before onChunks, since onFragmentChunk relies on it to ignore fragments inside
    // a rebuilt packet.
    packet->reassembled = true;
    onChunks(*packet);
}

}  // namespace qf::rtmfp
