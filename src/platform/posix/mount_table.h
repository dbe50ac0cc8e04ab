#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qf::platform {

/// One line of the kernel's mount table. Paths are the system's.
struct Mount {
    bool isRemote() const;
    bool isOpticalDisc() const;

    /// "major:minor"
    std::string device;
    /// The folder of the file system that shows at the mount point.
    std::string root;
    std::string mountPoint;
    std::string type;
    std::string source;
};

/// Reads the format of /proc/self/mountinfo. Of mounts on top of each other, only the topmost is kept.
std::vector<Mount> parseMountTable(std::string_view table);

/// Undoes the escapes `\ooo` of the mount table and `\xhh` of the links in /dev/disk.
std::string unescapeName(std::string_view name);

}  // namespace qf::platform
