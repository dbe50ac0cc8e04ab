// The seam between the library's path texts, in which `\` and `/` both separate, and the system's paths.
// Every operation of the platform layer converts for itself; call these only for a library that opens files on its own.

#pragma once

#include <string>
#include <string_view>

namespace qf::platform {

/// The system's spelling of a path text, which ends at its first NUL. The bytes of the names are not changed.
std::string toSystemPath(std::string_view path);

/// The path text that leads to a path, or a name, which the system gave. A backslash in a name travels as U+F05C.
std::string fromSystemPath(std::string_view systemPath);

}  // namespace qf::platform
