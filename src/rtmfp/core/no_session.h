#pragma once

#include <deque>

#include "rtmfp/core/session.h"

namespace qf::rtmfp {

/// A chunk that travels in a packet of its own.
struct NoSessionItem {
    ChunkType type = ChunkType::padding;
    Data payload;
    Path destination;
    /// Goes into the packet's header.
    SessionID sessionID = kNoSessionID;
    /// Lends its key and header fields. Without one the chunk goes in a startup packet.
    Ref<Session> session;
    bool countsAsActivity = false;
};

/// The startup handler. It reads the packets for session ID 0, and sends every chunk that is not part of a session's
/// data packets.
class NoSession final : public ISession {
public:
    explicit NoSession(Instance& instance);

    /// `kEveryInterface` queues the chunk once for each.
    void queueChunk(NoSessionItem item);
    bool isIdle() const { return queues_.empty(); }

    SendResult onInterfaceWritable(InterfaceID interface, Priority priority) override;
    void onChunks(const ReceivedPacket& packet) override;

private:
    /// False ends the packet.
    bool onChunk(const Chunk& chunk, const ReceivedPacket& packet);
    Session* sessionForTag(Bytes tag, const Path& source);

    void send(const NoSessionItem& item);
    void sendFragmented(Bytes plain, const NoSessionItem& item);

    /// Holds no empty queue.
    std::map<InterfaceID, std::deque<NoSessionItem>> queues_;
    uint64_t nextPacketID_ = 0;
};

}  // namespace qf::rtmfp
