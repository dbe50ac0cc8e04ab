// The chunks that arrive for a session. Any handler may call the user, who may close the session.

#include "rtmfp/core/instance.h"
#include "rtmfp/core/recv_flow.h"
#include "rtmfp/core/send_flow.h"
#include "rtmfp/core/session.h"

namespace qf::rtmfp {

/// What the chunks of one packet have come to so far.
struct Session::Reception {
    const ReceivedPacket& packet;
    Time now;
    std::optional<UserData> lastUserData;
    bool hadAcks = false;
    /// The latest packet of ours from which this one newly acknowledges something.
    uint64_t highestTransmission = 0;
};

void Session::onChunks(const ReceivedPacket& packet) {
    const bool isStartup = packet.mode() == PacketMode::startup;
    if (!isStartup && packet.mode() != (isInitiator_ ? PacketMode::responder : PacketMode::initiator)) return;
    if (sessionID_ == kNoSessionID) return;

    Reception reception{packet, instance_.getCurrentTime()};
    const uint32_t inFlightBefore = outstanding_.sum();
    roundTrip_.updateRTT(packet, reception.now);
    noteTimeCriticalFlags(packet, reception.now);

    ChunkReader reader(packet.chunks);
    bool stopped = false;
    while (const auto chunk = stopped ? std::nullopt : reader.readChunk()) {
        stopped = !(isStartup ? onStartupChunk(*chunk, packet) : onSessionChunk(*chunk, reception));
    }

    if (!isOpen()) return;
    if (!stopped && reader.atPadding() && packet.source != peer_) sendAddressProbe(packet.source);
    if (reception.lastUserData) onUserDataPacket();
    if (reception.hadAcks) onAcksProcessed(reception.highestTransmission, inFlightBefore);
}

bool Session::onStartupChunk(const Chunk& chunk, const ReceivedPacket& packet) {
    switch (chunk.type) {
        case ChunkType::rIKeying: return onRIKeying(chunk.payload);
        case ChunkType::cookieChange: return onRHelloCookieChange(chunk.payload);
        case ChunkType::packetFragment: return onFragmentChunk(chunk.payload, packet);
        default: return true;
    }
}

bool Session::onSessionChunk(const Chunk& chunk, Reception& reception) {
    switch (chunk.type) {
        case ChunkType::ping:
            if (isOpen()) queueControlChunk(ChunkType::pingReply, toData(chunk.payload));
            return isOpen();
        case ChunkType::pingReply: return onPingReply(chunk.payload, reception.packet.source);
        case ChunkType::closeRequest:
        case ChunkType::closeAck: return onCloseChunk(chunk.type, reception.packet.source);
        case ChunkType::forwardedIHello: return onForwardedIHello(chunk.payload);
        case ChunkType::userData:
        case ChunkType::nextUserData: return isOpen() && onUserData(chunk, reception);
        case ChunkType::bufferProbe: return isOpen() && onBufferProbe(chunk.payload);
        case ChunkType::ackBitmap:
        case ChunkType::ackRanges: return isOpen() && onAckChunk(chunk, reception);
        case ChunkType::flowException: return isOpen() && onFlowExceptionReport(chunk.payload);
        case ChunkType::packetFragment: return onFragmentChunk(chunk.payload, reception.packet);
        default: return true;
    }
}

bool Session::onPingReply(Bytes payload, const Path& source) {
    pingOutstanding_ = false;
    unansweredSince_.reset();
    if (isOpen()) checkAddressProbe(payload, source);
    return isOpen();
}

bool Session::onCloseChunk(ChunkType type, const Path& source) {
    if (!keyEstablished_ || source != peer_) return false;
    if (type == ChunkType::closeRequest) {
        close(CloseReason::closeRequestReceived);
        queueControlChunk(ChunkType::closeAck);
    } else {
        close(CloseReason::closeAckReceived);
        state_ = State::closed;
        detach();
    }
    return true;
}

bool Session::onUserData(const Chunk& chunk, Reception& reception) {
    const auto data = UserData::parse(chunk, reception.lastUserData);
    if (!data) return false;
    reception.lastUserData = data;

    Ref<RecvFlow> flow = recvFlowForID(data->flowID);
    if (!flow) flow = openRecvFlow(*data);
    if (isOpen() && flow->onData(*data, reception.now)) scheduleAck(*flow);
    return true;
}

/// A flow that nobody wants is made all the same, so that it can acknowledge its data and report the rejection.
Ref<RecvFlow> Session::openRecvFlow(const UserData& data) {
    std::optional<std::string> metadata;
    if (data.metadata && !data.hasUnknownMandatoryOption) {
        metadata = instance_.metadataAdapter().decodeMetadata(*data.metadata);
    }
    bool acceptable = metadata.has_value();

    IAPIAdapter* target = &instance_.apiAdapter();
    if (metadata && instance_.metadataAdapter().parseGroupMetadata(*metadata)) {
        acceptable = instance_.groupManager() != nullptr;
        if (acceptable) target = &instance_.groupManager()->adapterFace();
    }

    Ref<SendFlow> associated;
    if (data.returnAssociation) {
        associated = sendFlowForID(*data.returnAssociation);
        if (associated && associated->isOpen()) {
            target = &associated->apiAdapter();
        } else {
            associated.reset();
            acceptable = false;
        }
    }

    auto flow = makeRef<RecvFlow>(*this, data.flowID, std::move(associated), std::move(metadata).value_or(""));
    flow->setAPIAdapter(*target);
    recvFlows_[data.flowID] = flow;
    flowAdded();
    if (acceptable) target->onRecvFlow(*flow);
    if (!flow->isOpen()) flow->close();
    acknowledgeNow();
    return flow;
}

bool Session::onBufferProbe(Bytes payload) {
    ByteReader in(payload);
    const auto flowID = parseVLU64(in);
    if (!flowID) return false;
    if (const auto flow = recvFlowForID(*flowID)) {
        acknowledgeNow();
        scheduleAck(*flow);
    }
    return true;
}

bool Session::onAckChunk(const Chunk& chunk, Reception& reception) {
    ByteReader in(chunk.payload);
    const auto flowID = parseVLU64(in);
    if (!flowID) return false;
    if (const auto flow = sendFlowForID(*flowID)) {
        const auto blocks = parseVLU32(in);
        const auto cumulative = parseVLU64(in);
        if (!blocks || !cumulative) return false;
        const uint32_t bufferBytes = *blocks > UINT32_MAX / kBufferBlock ? UINT32_MAX : *blocks * kBufferBlock;
        if (!flow->onAck({chunk.type, bufferBytes, *cumulative, in.rest()}, reception.highestTransmission))
            return false;
    }
    reception.hadAcks = true;
    return true;
}

bool Session::onFlowExceptionReport(Bytes payload) {
    ByteReader in(payload);
    const auto flowID = parseVLU64(in);
    if (!flowID) return false;
    const auto flow = sendFlowForID(*flowID);
    if (!flow) return true;
    const auto code = parseVLU64(in);
    if (code) flow->onException(*code);
    return code.has_value();
}

Ref<SendFlow> Session::sendFlowForID(uint64_t flowID) const {
    const Ref<SendFlow>* entry = flowID <= UINT32_MAX ? sendFlows_.objectAtNode(static_cast<Node>(flowID)) : nullptr;
    return entry ? *entry : nullptr;
}

Ref<RecvFlow> Session::recvFlowForID(uint64_t flowID) const {
    const auto entry = recvFlows_.find(flowID);
    return entry != recvFlows_.end() ? entry->second : nullptr;
}

}  // namespace qf::rtmfp
