#pragma once

#include <compare>
#include <cstdint>
#include <optional>

#include "base/numbers.h"
#include "web/json/rapid.h"

namespace qf::json {

/// A number as the validator sees it. Two signed 64-bit integers meet as integers, every other pair as doubles.
class Number {
public:
    explicit Number(const Value& number) : real_(number.GetDouble()) {
        if (number.IsInt64()) integer_ = number.GetInt64();
    }

    std::partial_ordering operator<=>(const Number& other) const {
        if (integer_ && other.integer_) return *integer_ <=> *other.integer_;
        return real_ <=> other.real_;
    }
    bool operator==(const Number& other) const { return std::is_eq(*this <=> other); }

    /// Nothing is a multiple of 0. Between doubles the quotient must come out whole, and within 64 bits.
    bool isMultipleOf(const Number& divisor) const {
        if (divisor.real_ == 0) return false;
        if (!integer_ || !divisor.integer_) return exactly<int64_t>(real_ / divisor.real_).has_value();
        // Dividing the lowest integer by -1 would trap.
        return *divisor.integer_ == -1 || *integer_ % *divisor.integer_ == 0;
    }

private:
    std::optional<int64_t> integer_;
    double real_;
};

}  // namespace qf::json
