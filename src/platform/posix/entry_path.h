#pragma once

#include <string>
#include <string_view>

#include "platform/system_path.h"

namespace qf::platform {

/// The system's path of the entry that `path` names. A separator at its end would refuse a file and follow a link.
inline std::string toEntryPath(std::string_view path) {
    std::string systemPath = toSystemPath(path);
    while (systemPath.size() > 1 && systemPath.back() == '/') systemPath.pop_back();
    return systemPath;
}

}  // namespace qf::platform
