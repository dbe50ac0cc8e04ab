#pragma once

#include <string_view>

namespace qf::platform {

/// Moves a folder, file or link to the user's trash, from where it can be put back. On failure it stays where it is.
[[nodiscard]] bool moveToTrash(std::string_view path);

}  // namespace qf::platform
