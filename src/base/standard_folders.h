#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qf {

/// Which of the user's two folders for application data is meant.
enum class AppData { local, roaming };

/// The folder of a key such as "documents", "caches" or "app"; the application's own levels are created on the way.
/// Nothing for an unknown key, and an empty text when the system cannot tell.
std::optional<std::string> standardFolder(std::string_view key, AppData appData = AppData::local);

}  // namespace qf
