#pragma once

#include <chrono>
#include <optional>

namespace qf {

/// A span as people count it. No part is negative.
struct DateDifference {
    int years = 0;
    int months = 0;
    int days = 0;
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};

/// How far the local calendar and clock move between two times since 1970.
std::optional<DateDifference> localDifference(std::chrono::milliseconds earlier, std::chrono::milliseconds later);

}  // namespace qf
