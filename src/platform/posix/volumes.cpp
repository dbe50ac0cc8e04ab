/*
 * Describes mounted file systems by joining the kernel's mount table with the links under
 * /dev/disk and with statvfs. Searches by path resolve the path before comparing it with mount
 * points. The search by id computes each candidate's id with the same function that fills in a
 * volume's id, so the two agree. The mount table is read anew for each search.
 */
#include "platform/volumes.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <cstdio>

#include "platform/file.h"
#include "platform/folder.h"
#include "platform/posix/entry_path.h"
#include "platform/posix/mount_table.h"
#include "platform/posix/system_call.h"

namespace qf::platform {
namespace {

// A table that cannot be read is parsed as an empty text, so callers see no error.
std::vector<Mount> currentMounts() {
    return parseMountTable(readFile("/proc/self/mountinfo").valueOr(""));
}

/// "major:minor" of the block device at `systemPath`, or an empty text.
std::string blockDeviceAt(const std::string& systemPath) {
    struct stat status {};
    // The prefix test comes first, so a source such as "tmpfs" is not looked up as a relative
    // path.
    if (!systemPath.starts_with("/dev/") || stat(systemPath.c_str(), &status) != 0 || !S_ISBLK(status.st_mode))
        return {};
    return std::to_string(major(status.st_rdev)) + ':' + std::to_string(minor(status.st_rdev));
}

/// The name under which a folder of /dev/disk lists the mount's device.
std::optional<std::string> deviceNameIn(const std::string& folder, const Mount& mount) {
    // A file system that can span devices has a made-up number, and names a real device as its source.
    const std::string sourceDevice = blockDeviceAt(mount.source);
    for (const FolderEntry& link : listFolder(folder)) {
        const std::string name = toSystemPath(link.name);
        const std::string device = blockDeviceAt(folder + name);
        // `sourceDevice` is empty for a source that is no block device. Without the first test, an
        // entry that is no block device either would match it.
        if (!device.empty() && (device == mount.device || device == sourceDevice)) return unescapeName(name);
    }
    return std::nullopt;
}

// Tries the most lasting identity first: network name, UUID, the file system's own number, and
// last the device number.
std::string idOf(const Mount& mount) {
    // Returning here gives a remote mount its id without a statvfs call, which could hang on a
    // server that does not answer.
    if (mount.isRemote()) return mount.source;
    if (auto uuid = deviceNameIn("/dev/disk/by-uuid/", mount)) return std::move(*uuid);

    // Asking an automounter's waiting mount point would make it mount.
    struct statvfs status {};
    if (mount.type == "autofs" || statvfs(mount.mountPoint.c_str(), &status) != 0 || status.f_fsid == 0) {
        return mount.device;
    }
    // Two hex digits for each byte and a NUL: an 8-byte number needs 17 characters, and 0x1a2b is
    // padded to 0000000000001a2b.
    char id[2 * sizeof status.f_fsid + 1];
    std::snprintf(id, sizeof id, "%016lx", status.f_fsid);
    return id;
}

Volume volumeOf(const Mount& mount) {
    return {.id = idOf(mount),
            .label = deviceNameIn("/dev/disk/by-label/", mount).value_or(""),
            .mountPoint = fromSystemPath(mount.mountPoint),
            .isRemote = mount.isRemote()};
}

bool holds(const Mount& mount, const std::string& resolvedPath) {
    // The added slashes keep /mnt/usb2 out of /mnt/usb, yet let /mnt/usb hold itself. The root is
    // a case of its own, since "/" with a slash added would be "//".
    return mount.mountPoint == "/" || (resolvedPath + '/').starts_with(mount.mountPoint + '/');
}

}  // namespace

Result<VolumeSpace> volumeSpace(std::string_view pathOnVolume) {
    struct statvfs status {};
    if (statvfs(toEntryPath(pathOnVolume).c_str(), &status) != 0) return lastError();
    // statvfs counts blocks in units of f_frsize, which may differ from f_bsize.
    const uint64_t block = status.f_frsize;
    return VolumeSpace{status.f_blocks * block, status.f_bfree * block, status.f_bavail * block};
}

std::optional<Volume> volumeMountedAt(std::string_view path) {
    const auto resolved = resolveSystemPath(toSystemPath(path));
    if (!resolved) return std::nullopt;
    for (const Mount& mount : currentMounts()) {
        if (mount.mountPoint == *resolved) return volumeOf(mount);
    }
    return std::nullopt;
}

std::optional<Volume> volumeWithId(std::string_view id) {
    const std::vector<Mount> mounts = currentMounts();
    const Mount* best = nullptr;
    for (const Mount& mount : mounts) {
        // A shorter root shows more of the file system: "/" wins over a bind mount of "/home".
        // `<=` lets the later of two equals win, and testing sizes first spares the costlier idOf.
        if ((!best || mount.root.size() <= best->root.size()) && idOf(mount) == id) best = &mount;
    }
    // `best` points into `mounts`, which must stay unchanged until here.
    return best ? std::optional(volumeOf(*best)) : std::nullopt;
}

bool isOnOpticalDisc(std::string_view path) {
    const auto resolved = resolveSystemPath(toEntryPath(path));
    if (!resolved) return false;
    const std::vector<Mount> mounts = currentMounts();
    const Mount* nearest = nullptr;
    for (const Mount& mount : mounts) {
        // The longest mount point is the nearest: for /media/disc/a.txt, /media/disc beats "/".
        if (holds(mount, *resolved) && (!nearest || mount.mountPoint.size() > nearest->mountPoint.size()))
            nearest = &mount;
    }
    return nearest && nearest->isOpticalDisc();
}

}  // namespace qf::platform
