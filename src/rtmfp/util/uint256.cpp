#include "rtmfp/util/uint256.h"

#include "base/byte_reader.h"

namespace qf::rtmfp {

UINT256 UINT256::fromBytes(std::span<const uint8_t, 32> bytes) {
    UINT256 result;
    ByteReader in(bytes);
    for (uint32_t& word : result.words) word = in.bigEndian<uint32_t>().value_or(0);
    return result;
}

UINT256 UINT256::fromFraction(double fraction) {
    if (!(fraction > 0)) return {};
    if (fraction >= 1) return allOnes();
    UINT256 result;
    for (uint32_t& word : result.words) {
        fraction *= 0x1p32;
        word = static_cast<uint32_t>(fraction);
        fraction -= word;
    }
    return result;
}

UINT256 UINT256::ringDistance(const UINT256& a, const UINT256& b) {
    const UINT256 difference = a - b;
    return difference >= half() ? -difference : difference;
}

UINT256 UINT256::operator+(const UINT256& other) const {
    UINT256 result;
    uint64_t carry = 0;
    for (size_t i = words.size(); i-- > 0; carry >>= 32) {
        carry += uint64_t{words[i]} + other.words[i];
        result.words[i] = static_cast<uint32_t>(carry);
    }
    return result;
}

UINT256 UINT256::operator-(const UINT256& other) const {
    UINT256 result;
    int64_t borrow = 0;
    for (size_t i = words.size(); i-- > 0; borrow >>= 32) {
        borrow += int64_t{words[i]} - other.words[i];
        result.words[i] = static_cast<uint32_t>(borrow);
    }
    return result;
}

UINT256 UINT256::shiftRight() const {
    UINT256 result;
    for (size_t i = 0; i < words.size(); ++i) result.words[i] = words[i] >> 1 | (i > 0 ? words[i - 1] << 31 : 0);
    return result;
}

}  // namespace qf::rtmfp
