#pragma once

#include "rtmfp/util/data.h"

namespace qf::rtmfp {

/// A row of bits, each byte's least significant first. Bits beyond its end read as false and cannot be set.
class BitVector {
public:
    explicit BitVector(size_t bitCount = 0) { setBitCount(bitCount); }
    explicit BitVector(Bytes bytes) { setBytes(bytes); }

    static size_t bytesForBits(size_t bitCount) { return (bitCount + 7) / 8; }

    size_t bitCount() const { return bitCount_; }
    size_t byteCount() const { return bytes_.size(); }
    Bytes bytes() const { return bytes_; }

    /// New bits are clear.
    void setBitCount(size_t bitCount) {
        bitCount_ = bitCount;
        bytes_.resize(bytesForBits(bitCount));
        if (bitCount % 8 != 0) bytes_.back() &= static_cast<uint8_t>(maskFor(bitCount) - 1);
    }

    void setBytes(Bytes bytes) {
        bytes_ = toData(bytes);
        bitCount_ = bytes_.size() * 8;
    }

    bool bit(size_t index) const { return index < bitCount_ && (bytes_[index / 8] & maskFor(index)) != 0; }

    bool setBit(bool value, size_t index) {
        if (index >= bitCount_) return false;
        if (bit(index) != value) bytes_[index / 8] ^= maskFor(index);
        return true;
    }

private:
    static uint8_t maskFor(size_t index) { return static_cast<uint8_t>(1u << index % 8); }

    Data bytes_;
    size_t bitCount_ = 0;
};

}  // namespace qf::rtmfp
