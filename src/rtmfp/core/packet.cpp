/*
 * Takes received packets apart and puts outgoing ones together. ReceivedPacket::parse reads the
 * header and leaves the rest for ChunkReader to walk. PacketBuilder is used in the order
 * startPacket, startChunk, appendChunkBytes, finishPacket. It writes the chunks behind a gap of
 * kLongestHeader bytes and fills in the header last, backwards from the first chunk, so nothing
 * has to be moved.
 */
#include "rtmfp/core/packet.h"

#include <algorithm>

namespace qf::rtmfp {

uint32_t sessionIDScrambler(Bytes sealed) {
    uint32_t scrambler = 0;
    // XORs the first eight bytes as two little-endian words: 01 00 00 00 03 00 00 00 gives 2.
    // Missing bytes count as zero.
    for (size_t i = 0; i < std::min<size_t>(sealed.size(), 8); ++i) scrambler ^= uint32_t{sealed[i]} << (8 * (i % 4));
    return scrambler;
}

std::optional<ReceivedPacket> ReceivedPacket::parse(Bytes plain, const Path& source) {
    ByteReader in(plain);
    const auto flags = in.byte();
    if (!flags) return std::nullopt;

    ReceivedPacket packet{.source = source, .flags = *flags};
    // The test is for presence, so a timestamp of 0 is fine, while a flag without its two bytes
    // rejects the packet.
    if (*flags & packet_flag::kTimestamp && !(packet.timestamp = in.bigEndian<uint16_t>())) return std::nullopt;
    if (*flags & packet_flag::kTimestampEcho && !(packet.echo = in.bigEndian<uint16_t>())) return std::nullopt;
    packet.chunks = in.rest();
    return packet;
}

std::optional<Chunk> ChunkReader::readChunk() {
    // Reads on a copy, so in_ moves only past a complete chunk and stays put before a truncated
    // one.
    ByteReader ahead = in_;
    const auto type = ahead.byte();
    const auto length = ahead.bigEndian<uint16_t>();
    const auto payload = length ? ahead.take(*length) : std::nullopt;
    if (!payload) return std::nullopt;
    in_ = ahead;
    return Chunk{static_cast<ChunkType>(*type), *payload};
}

bool ChunkReader::atPadding() const {
    // A rest too short for a chunk header counts as padding.
    if (in_.remaining() < kChunkHeaderLength) return true;
    const auto type = static_cast<ChunkType>(*in_.peek());
    return type == ChunkType::padding || type == ChunkType::highPadding;
}

void PacketBuilder::startPacket(size_t capacity) {
    limit_ = kLongestHeader + std::min(capacity, kLongestChunkArea);
    end_ = chunkStart_ = kLongestHeader;
    flags_ = packet_flag::kTimestamp;
    echo_.reset();
}

bool PacketBuilder::startChunk(ChunkType type) {
    chunkStart_ = end_;
    // After false nothing may be appended, since chunkStart_ no longer marks a chunk.
    if (limit_ - end_ < kChunkHeaderLength) return false;
    buffer_[chunkStart_] = static_cast<uint8_t>(type);
    put16(chunkStart_ + 1, 0);
    end_ += kChunkHeaderLength;
    return true;
}

bool PacketBuilder::appendChunkBytes(Bytes bytes) {
    if (limit_ - end_ < bytes.size()) return false;
    std::copy(bytes.begin(), bytes.end(), buffer_.data() + end_);
    end_ += bytes.size();
    // The length is brought up to date after each piece, so a chunk can grow in several calls.
    put16(chunkStart_ + 1, currentChunkLength());
    return true;
}

Bytes PacketBuilder::finishPacket(Time now) {
    // Written in reverse of the order in which parse reads: echo, timestamp, flags. The header
    // takes 3 bytes, or 5 with an echo. The flags come last because the echo still adds one.
    size_t start = kLongestHeader;
    if (echo_) {
        addFlags(packet_flag::kTimestampEcho);
        put16(start -= 2, *echo_);
    }
    // Only the low 16 bits are kept, so the timestamp wraps: tick 65537 is sent as 1.
    put16(start -= 2, now / kTimestampTick);
    buffer_[--start] = flags_;
    return Bytes(buffer_).subspan(start, end_ - start);
}

void PacketBuilder::put16(size_t position, size_t value) {
    buffer_[position] = static_cast<uint8_t>(value >> 8);
    buffer_[position + 1] = static_cast<uint8_t>(value);
}

}  // namespace qf::rtmfp
