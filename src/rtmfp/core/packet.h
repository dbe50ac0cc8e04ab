// The layout of packets and chunks (RFC 7016), read and written.

#pragma once

#include "rtmfp/core/types.h"
#include "rtmfp/util/sockaddr.h"

namespace qf::rtmfp {

constexpr size_t kLongestDatagram = 8192;
constexpr size_t kChunkHeaderLength = 3;

enum class ChunkType : uint8_t {
    padding = 0x00,
    ping = 0x01,
    closeRequest = 0x0c,
    forwardedIHello = 0x0f,
    userData = 0x10,
    nextUserData = 0x11,
    bufferProbe = 0x18,
    iHello = 0x30,
    iIKeying = 0x38,
    pingReply = 0x41,
    closeAck = 0x4c,
    ackBitmap = 0x50,
    ackRanges = 0x51,
    flowException = 0x5e,
    rHello = 0x70,
    redirect = 0x71,
    rIKeying = 0x78,
    cookieChange = 0x79,
    packetFragment = 0x7f,
    highPadding = 0xff,
};

/// Who sent a packet.
enum class PacketMode : uint8_t { forbidden, initiator, responder, startup };

namespace packet_flag {
constexpr uint8_t kTimeCritical = 0x80;
constexpr uint8_t kTimeCriticalReverse = 0x40;
constexpr uint8_t kTimestamp = 0x08;
constexpr uint8_t kTimestampEcho = 0x04;
constexpr uint8_t kModeMask = 0x03;
}  // namespace packet_flag

/// The first byte of a User Data chunk.
namespace data_flag {
constexpr uint8_t kOptions = 0x80;
constexpr uint8_t kNotFirst = 0x20;
constexpr uint8_t kNotLast = 0x10;
constexpr uint8_t kAbandoned = 0x02;
constexpr uint8_t kFinal = 0x01;
}  // namespace data_flag

namespace flow_option {
constexpr uint64_t kMetadata = 0x00;
constexpr uint64_t kReturnAssociation = 0x0a;
/// A receiver may ignore unknown options from here up; any other unknown one makes it reject the flow.
constexpr uint64_t kFirstOptional = 8192;
}  // namespace flow_option

/// The unit in which receivers advertise their buffers.
constexpr uint32_t kBufferBlock = 1024;

/// Timestamps count in steps of four milliseconds.
constexpr Duration kTimestampTick = 4;

/// What the session ID is combined with: the first two words of the sealed packet.
uint32_t sessionIDScrambler(Bytes sealed);

/// Where a packet came from or goes to.
struct Path {
    bool operator==(const Path&) const = default;

    Sockaddr address;
    InterfaceID interface = kEveryInterface;
};

/// A plain packet that has arrived. It points into the bytes that it was parsed from.
struct ReceivedPacket {
    static std::optional<ReceivedPacket> parse(Bytes plain, const Path& source);

    PacketMode mode() const { return static_cast<PacketMode>(flags & packet_flag::kModeMask); }

    Path source;
    uint8_t flags = 0;
    std::optional<uint16_t> timestamp;
    std::optional<uint16_t> echo;
    Bytes chunks;
    bool reassembled = false;
};

struct Chunk {
    ChunkType type;
    Bytes payload;
};

class ChunkReader {
public:
    explicit ChunkReader(Bytes chunks) : in_(chunks) {}

    /// Nothing at the end, or at a chunk that runs past it.
    std::optional<Chunk> readChunk();
    /// Whether all that is left is padding.
    bool atPadding() const;

private:
    ByteReader in_;
};

/// Builds one plain packet at a time. What does not fit is refused, and leaves the packet as it was.
class PacketBuilder {
public:
    /// The largest chunk area. A packet that fills it travels in fragments.
    static constexpr size_t kLongestChunkArea = 5000;

    void startPacket(size_t capacity);
    void setMode(PacketMode mode) { addFlags(static_cast<uint8_t>(mode)); }
    void addFlags(uint8_t flags) { flags_ |= flags; }
    void setEcho(uint16_t echo) { echo_ = echo; }
    size_t chunkAreaLength() const { return end_ - kLongestHeader; }

    /// Either way the next `dropCurrentChunk` cuts the packet back to this point.
    bool startChunk(ChunkType type);
    bool appendChunkBytes(Bytes bytes);
    bool appendChunkByte(uint8_t byte) { return appendChunkBytes({&byte, 1}); }
    bool appendChunkVLU(uint64_t value) { return appendChunkBytes(EncodedVLU(value).bytes()); }
    size_t currentChunkLength() const { return end_ - chunkStart_ - kChunkHeaderLength; }
    void dropCurrentChunk() { end_ = chunkStart_; }

    /// Puts the header in front. The bytes are good until the next `startPacket`.
    Bytes finishPacket(Time now);

private:
    static constexpr size_t kLongestHeader = 5;

    void put16(size_t position, size_t value);

    std::array<uint8_t, kLongestHeader + kLongestChunkArea> buffer_{};
    size_t limit_ = kLongestHeader;
    size_t end_ = kLongestHeader;
    size_t chunkStart_ = kLongestHeader;
    uint8_t flags_ = 0;
    std::optional<uint16_t> echo_;
};

}  // namespace qf::rtmfp
