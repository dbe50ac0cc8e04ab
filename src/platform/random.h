#pragma once

#include <cstdint>
#include <span>
#include <system_error>

namespace qf::platform {

/// Fills `out` from the system's cryptographic random source.
std::error_code randomBytes(std::span<uint8_t> out);

}  // namespace qf::platform
