#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quendal/capabilities.h"

namespace qf {

/// A copy of the capability's value, which no other thread can take away. Safe on any thread.
std::optional<std::string> capability(std::string_view key);

}  // namespace qf
