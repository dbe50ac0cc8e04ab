// Conversions from double, whose plain cast is undefined for NaN and for values out of range.

#pragma once

#include <concepts>
#include <limits>
#include <optional>

namespace qf {

/// `value` without its fraction, if an `Int` can hold that.
template <std::integral Int>
constexpr std::optional<Int> truncateTo(double value) {
    constexpr auto kLowest = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double kBeyond = 2 * static_cast<double>(Int{1} << (std::numeric_limits<Int>::digits - 1));
    if ((value >= kLowest || value > kLowest - 1) && value < kBeyond) return static_cast<Int>(value);
    return std::nullopt;
}

/// `value` as an `Int`, if it is exactly one.
template <std::integral Int>
constexpr std::optional<Int> exactly(double value) {
    const auto whole = truncateTo<Int>(value);
    return whole && static_cast<double>(*whole) == value ? whole : std::nullopt;
}

/// `value` without its fraction, held within the range of `Int`. NaN gives 0.
template <std::integral Int>
constexpr Int saturateTo(double value) {
    if (const auto whole = truncateTo<Int>(value)) return *whole;
    if (value > 0) return std::numeric_limits<Int>::max();
    return value < 0 ? std::numeric_limits<Int>::min() : 0;
}

}  // namespace qf
