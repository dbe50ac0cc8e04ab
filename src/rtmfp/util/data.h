// Byte strings, and the field encodings of RFC 7016 that chunks and messages are made of.

#pragma once

#include <array>

#include "base/byte_reader.h"

namespace qf::rtmfp {

using Data = ByteBuffer;

inline Data toData(Bytes bytes) {
    return {bytes.begin(), bytes.end()};
}

bool bytesEqual(Bytes a, Bytes b);

/// A quick hash that is no protection against a chosen input. Passing the hash of one text as `hash` continues it.
uint32_t hashBytes(Bytes bytes, uint32_t hash = 0);

/// Unlike RFC 1071 it adds an odd last byte as the low half of a word; peers do the same.
uint16_t onesComplementChecksum16(Bytes bytes);

/// A variable-length unsigned integer: seven bits to a byte, the highest first, the top bit set in all but the last.
class EncodedVLU {
public:
    explicit EncodedVLU(uint64_t value);
    Bytes bytes() const { return Bytes(storage_).subspan(start_); }

private:
    std::array<uint8_t, 10> storage_{};
    size_t start_ = storage_.size();
};

void appendBytes(Data& out, Bytes bytes);
void appendVLU(Data& out, uint64_t value);
void appendLittleEndian32(Data& out, uint32_t value);
void appendBigEndian16(Data& out, uint16_t value);
/// The length as a VLU, then the bytes.
void appendField(Data& out, Bytes bytes);
void appendOption(Data& out, uint64_t type, Bytes value);

/// A value that is too large is consumed whole and gives the type's highest.
std::optional<uint64_t> parseVLU64(ByteReader& in);
std::optional<uint32_t> parseVLU32(ByteReader& in);
/// What `appendField` wrote. An option is such a field, which holds its type as a VLU and then its value; an empty
/// one ends an option list.
std::optional<Bytes> parseField(ByteReader& in);

}  // namespace qf::rtmfp
