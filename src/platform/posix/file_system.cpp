/*
 * Tells what a path names, makes folders and removes files.
 */
#include "platform/file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/entry_path.h"
#include "platform/posix/system_call.h"

namespace qf::platform {

PathKind pathKind(std::string_view path) {
    const std::string entry = toEntryPath(path);
    struct stat status {};
    if (lstat(entry.c_str(), &status) != 0) return PathKind::none;
    // A link with a missing target is still an entry, so it counts as a file. Otherwise stat has
    // replaced the link's status with its target's.
    if (S_ISLNK(status.st_mode) && stat(entry.c_str(), &status) != 0) return PathKind::file;
    return S_ISDIR(status.st_mode) ? PathKind::folder : PathKind::file;
}

std::error_code makeFolder(std::string_view path) {
    constexpr mode_t kNewFolderMode = 0777;
    return errorOf(mkdir(toSystemPath(path).c_str(), kNewFolderMode));
}

std::error_code removeFile(std::string_view path) {
    // Removes a link itself, never its target.
    return errorOf(unlink(toEntryPath(path).c_str()));
}

}  // namespace qf::platform
