#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <span>

namespace qf::rtmfp {

/// A peer ID or a position on a group's ring. Arithmetic is modulo 2^256.
struct UINT256 {
    static UINT256 one() { return {{0, 0, 0, 0, 0, 0, 0, 1}}; }
    static UINT256 half() { return {{0x80000000}}; }
    static UINT256 allOnes() { return -one(); }
    /// The highest byte comes first.
    static UINT256 fromBytes(std::span<const uint8_t, 32> bytes);
    /// That share of a whole turn, held within zero and all ones.
    static UINT256 fromFraction(double fraction);

    /// The shorter way round from one to the other.
    static UINT256 ringDistance(const UINT256& a, const UINT256& b);
    /// Whether, going upwards from `base`, `a` comes no sooner than `b`.
    static bool ringDistanceNotLess(const UINT256& base, const UINT256& a, const UINT256& b) {
        return a - base >= b - base;
    }

    auto operator<=>(const UINT256&) const = default;
    UINT256 operator+(const UINT256& other) const;
    UINT256 operator-(const UINT256& other) const;
    UINT256 operator-() const { return UINT256() - *this; }
    /// Half the value.
    UINT256 shiftRight() const;

    /// The highest first.
    std::array<uint32_t, 8> words{};
};

}  // namespace qf::rtmfp
