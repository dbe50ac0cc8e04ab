// What the computer says about itself. Nothing is cached.

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/result.h"

namespace qf::platform {

Result<std::string> computerName();
Result<std::string> userName();
int processorCount();
int processId();

/// Filled up with zeros.
using HardwareAddress = std::array<uint8_t, 8>;

/// The address of the first network adapter. Real devices come before virtual ones, and loopback is none.
std::optional<HardwareAddress> firstHardwareAddress();

struct PowerStatus {
    bool onMains;
    bool hasBattery;
};

/// A computer that lists no power supplies is on mains. The batteries of mice and the like do not count.
PowerStatus powerStatus();

}  // namespace qf::platform
