/*
 * Reads startup packets chunk by chunk, handing each to the instance or to the session that its
 * tag names, and sends single chunks in packets of their own. For sending, queueChunk files an
 * item under its interface and asks for a turn there. Each turn, onInterfaceWritable takes one
 * item, and send builds its packet, which either leaves at once or returns to the queue as
 * fragments.
 */
#include "rtmfp/core/no_session.h"

#include <algorithm>

#include "rtmfp/core/instance.h"

namespace qf::rtmfp {
namespace {

constexpr size_t kFragmentedPacketLimit = 256;
constexpr size_t kFragmentLength = 800;

}  // namespace

NoSession::NoSession(Instance& instance) : ISession(instance, kFragmentedPacketLimit) {
    std::array<uint8_t, sizeof nextPacketID_> bytes{};
    // The shift leaves a random start below 2^48, so counting up has ample room before it wraps.
    // Without random bytes the count starts at 0.
    if (instance.cryptoAdapter().randomBytes(bytes)) nextPacketID_ = *ByteReader(bytes).littleEndian<uint64_t>() >> 16;
}

void NoSession::onChunks(const ReceivedPacket& packet) {
    if (packet.mode() != PacketMode::startup) return;
    for (ChunkReader reader(packet.chunks); const auto chunk = reader.readChunk();) {
        if (!onChunk(*chunk, packet)) return;
    }
}

bool NoSession::onChunk(const Chunk& chunk, const ReceivedPacket& packet) {
    switch (chunk.type) {
        case ChunkType::iHello: {
            const auto hello = IHello::parse(chunk.payload);
            return hello && instance_.onIHello(*hello, packet.source);
        }
        case ChunkType::iIKeying: return instance_.onIIKeying(chunk.payload, packet.source);
        case ChunkType::rHello: {
            const auto hello = RHello::parse(chunk.payload);
            Session* session = hello ? sessionForTag(hello->tag, packet.source) : nullptr;
            return session && session->onRHello(*hello, packet.source);
        }
        case ChunkType::redirect: {
            // With followRedirects off, a redirect is treated like a malformed one and ends the
            // packet.
            const auto redirect = instance_.settings.followRedirects ? Redirect::parse(chunk.payload) : std::nullopt;
            Session* session = redirect ? sessionForTag(redirect->tag, packet.source) : nullptr;
            return session && session->onRedirect(*redirect, packet.source.address);
        }
        case ChunkType::packetFragment: return onFragmentChunk(chunk.payload, packet);
        // Other chunk types are skipped, and the chunks after them are still read.
        default: return true;
    }
}

Session* NoSession::sessionForTag(Bytes tag, const Path& source) {
    Session* session = instance_.sessions().sessionForTag(tag);
    if (!session) instance_.apiAdapter().onUnmatchedTag(tag, source.address);
    return session;
}

void NoSession::queueChunk(NoSessionItem item) {
    if (item.destination.interface == kEveryInterface) {
        for (const InterfaceID interface : instance_.interfaceIDs()) {
            item.destination.interface = interface;
            // Queues a copy that names a single interface, so the inner call takes the other
            // branch.
            queueChunk(item);
        }
    } else if (instance_.enqueueTransmit(*this, kControlPriority, item.destination.interface)) {
        queues_[item.destination.interface].push_back(std::move(item));
    }
}

SendResult NoSession::onInterfaceWritable(InterfaceID interface, Priority) {
    const auto queue = queues_.find(interface);
    if (queue == queues_.end()) return SendResult::nothingSent;
    // Taking the front without a check relies on queues_ holding no empty queue, which is why an
    // emptied one is erased before send. Fragments queued by send may then create it anew, so the
    // return value looks it up again.
    const NoSessionItem item = std::move(queue->second.front());
    queue->second.pop_front();
    if (queue->second.empty()) queues_.erase(queue);

    send(item);
    instance_.checkShutdownComplete();
    return queues_.contains(interface) ? SendResult::sentAndHasMore : SendResult::sent;
}

void NoSession::send(const NoSessionItem& item) {
    PacketBuilder& packet = instance_.packetBuilder();
    packet.startPacket(PacketBuilder::kLongestChunkArea);
    // A chunk that doesn't fit into the packet is dropped without a report.
    if (!packet.startChunk(item.type) || !packet.appendChunkBytes(item.payload)) return;
    if (item.session) {
        item.session->prepareHeaderFlags(packet, item.countsAsActivity);
    } else {
        packet.setMode(PacketMode::startup);
    }

    const Bytes plain = packet.finishPacket(instance_.getCurrentTime());
    if (packet.chunkAreaLength() == PacketBuilder::kLongestChunkArea) return sendFragmented(plain, item);
    const CryptoKey& key = item.session ? item.session->getCryptoKey() : getCryptoKey();
    instance_.sendPacket(plain, key, item.sessionID, item.destination);
}

// Cuts the finished packet, header included, into pieces: 2000 bytes become 800, 800 and 400,
// numbered 0 to 2 under one packet ID. The pieces keep the item's session, so they travel with the
// same key and mode, and the receiver drops a rebuilt packet whose mode differs from its
// carrier's.
void NoSession::sendFragmented(Bytes plain, const NoSessionItem& item) {
    ByteReader in(plain);
    for (uint32_t number = 0; !in.atEnd(); ++number) {
        const Bytes piece = *in.take(std::min(in.remaining(), kFragmentLength));
        // take has already moved past the piece, so atEnd is true for the last one.
        const PacketFragment fragment{in.atEnd(), nextPacketID_, number, piece};
        queueChunk({ChunkType::packetFragment, fragment.encode(), item.destination, item.sessionID, item.session});
    }
    ++nextPacketID_;
}

}  // namespace qf::rtmfp
