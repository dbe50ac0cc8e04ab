// Mounted file systems. Nothing is cached.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace qf::platform {

struct VolumeSpace {
    uint64_t total;
    uint64_t free;
    /// What of the free bytes this user may fill.
    uint64_t available;
};

Result<VolumeSpace> volumeSpace(std::string_view pathOnVolume);

struct Volume {
    /// The file system's UUID or, lacking that, a number of the system's. For a remote volume, its network name.
    std::string id;
    std::string label;
    std::string mountPoint;
    bool isRemote;
};

/// Nothing unless `path` is a mount point.
std::optional<Volume> volumeMountedAt(std::string_view path);

/// Of several mounts of the volume, the last that shows all of it.
std::optional<Volume> volumeWithId(std::string_view id);

bool isOnOpticalDisc(std::string_view path);

}  // namespace qf::platform
