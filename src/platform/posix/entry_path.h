// The system's paths, for the bodies of this folder.

#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"
#include "platform/system_path.h"

namespace qf::platform {

/// The system's path of the entry that `path` names. A separator at its end would refuse a file and follow a link.
std::string toEntryPath(std::string_view path);

struct SplitPath {
    /// Ends with a slash.
    std::string folder;
    /// Empty for the root.
    std::string name;
};

SplitPath splitEntryPath(std::string_view path);

/// The absolute path, without links, "." or "..", of something that exists.
Result<std::string> resolveSystemPath(const std::string& systemPath);

inline bool isDotName(std::string_view name) {
    return name == "." || name == "..";
}

}  // namespace qf::platform
