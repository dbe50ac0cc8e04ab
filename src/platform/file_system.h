// The entries of the file system. Every path is literal: nothing is expanded.

#pragma once

#include <string_view>
#include <system_error>

namespace qf::platform {

enum class PathKind { file, folder, none };

/// Links are followed, and one that leads nowhere is a file. Separators at the end of `path` are ignored.
PathKind pathKind(std::string_view path);

/// Makes one folder, whose parent must exist.
std::error_code makeFolder(std::string_view path);

/// Removes anything but a folder. Of a link, the link itself goes.
std::error_code removeFile(std::string_view path);

}  // namespace qf::platform
