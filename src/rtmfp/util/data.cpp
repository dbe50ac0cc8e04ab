#include "rtmfp/util/data.h"

#include <algorithm>

namespace qf::rtmfp {
namespace {

constexpr uint8_t kMoreFollows = 0x80;
constexpr uint8_t kDigitMask = 0x7f;
constexpr unsigned kDigitBits = 7;

}  // namespace

bool bytesEqual(Bytes a, Bytes b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

uint32_t hashBytes(Bytes bytes, uint32_t hash) {
    // Large, so that short texts do not collide, and odd, so that early bytes are not shifted out.
    constexpr uint32_t kMultiplier = 65587;
    for (const uint8_t byte : bytes) hash = hash * kMultiplier + static_cast<uint32_t>(static_cast<int8_t>(byte));
    return hash;
}

uint16_t onesComplementChecksum16(Bytes bytes) {
    // Two words at a time come to the same once the carries are folded in.
    uint64_t sum = 0;
    for (; bytes.size() >= 4; bytes = bytes.subspan(4)) {
        sum += uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
    }
    ByteReader rest(bytes);
    sum += rest.bigEndian<uint16_t>().value_or(0);
    sum += rest.byte().value_or(0);
    while (sum >> 16) sum = (sum >> 16) + (sum & 0xffff);
    return static_cast<uint16_t>(~sum);
}

EncodedVLU::EncodedVLU(uint64_t value) {
    storage_[--start_] = value & kDigitMask;
    while (value >>= kDigitBits) storage_[--start_] = kMoreFollows | (value & kDigitMask);
}

void appendBytes(Data& out, Bytes bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void appendVLU(Data& out, uint64_t value) {
    appendBytes(out, EncodedVLU(value).bytes());
}

void appendLittleEndian32(Data& out, uint32_t value) {
    for (unsigned shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void appendBigEndian16(Data& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void appendField(Data& out, Bytes bytes) {
    appendVLU(out, bytes.size());
    appendBytes(out, bytes);
}

void appendOption(Data& out, uint64_t type, Bytes value) {
    const EncodedVLU encodedType(type);
    appendVLU(out, encodedType.bytes().size() + value.size());
    appendBytes(out, encodedType.bytes());
    appendBytes(out, value);
}

std::optional<uint64_t> parseVLU64(ByteReader& in) {
    uint64_t value = 0;
    for (ByteReader ahead = in; const auto byte = ahead.byte();) {
        value = value >> (64 - kDigitBits) ? UINT64_MAX : value << kDigitBits | (*byte & kDigitMask);
        if (!(*byte & kMoreFollows)) {
            in = ahead;
            return value;
        }
    }
    return std::nullopt;
}

std::optional<uint32_t> parseVLU32(ByteReader& in) {
    const auto value = parseVLU64(in);
    if (!value) return std::nullopt;
    return static_cast<uint32_t>(std::min<uint64_t>(*value, UINT32_MAX));
}

std::optional<Bytes> parseField(ByteReader& in) {
    ByteReader ahead = in;
    const auto length = parseVLU64(ahead);
    const auto field = length ? ahead.take(*length) : std::nullopt;
    if (field) in = ahead;
    return field;
}

}  // namespace qf::rtmfp
