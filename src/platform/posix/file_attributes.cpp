/*
 * Reads a path's size and times, and changes the times of a file through a descriptor that
 * FileTimesEditor keeps open. A new modification time is read back after it is set, and undone
 * when the file system stored something far from it.
 */
#include "platform/file_attributes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/posix/creation_time.h"
#include "platform/posix/entry_path.h"
#include "platform/posix/system_call.h"

namespace qf::platform {
namespace {

std::error_code setModificationTime(const Descriptor& file, FileTime time) {
    struct stat before {};
    struct stat after {};
    timespec times[] = {{.tv_nsec = UTIME_OMIT}, {time.seconds, time.nanoseconds}};
    if (fstat(file.get(), &before) != 0 || futimens(file.get(), times) != 0 || fstat(file.get(), &after) != 0) {
        return lastError();
    }

    // File systems round a time a little, but silently put their first or last day for one beyond their range.
    constexpr int64_t kRounding = 24 * 60 * 60;
    // For a wanted second 100, a stored 86500 is exactly a day off and passes, while 86501 is
    // refused.
    if (std::abs(after.st_mtim.tv_sec - time.seconds) <= kRounding) return {};
    times[1] = before.st_mtim;
    futimens(file.get(), times);
    return std::make_error_code(std::errc::value_too_large);
}

}  // namespace

Result<FileAttributes> fileAttributes(std::string_view path) {
    const std::string entry = toEntryPath(path);
    struct stat status {};
    // stat follows a link. If its target is missing, lstat describes the link itself, which gets
    // size 0 below.
    if (stat(entry.c_str(), &status) != 0 && lstat(entry.c_str(), &status) != 0) return lastError();
    const FileTime modified{status.st_mtim.tv_sec, static_cast<uint32_t>(status.st_mtim.tv_nsec)};
    return FileAttributes{.size = S_ISREG(status.st_mode) ? static_cast<uint64_t>(status.st_size) : 0,
                          .created = creationTimeOf(entry).value_or(modified),
                          .modified = modified};
}

Result<FileTimesEditor> FileTimesEditor::open(std::string_view path) {
    // Asking for write access makes folders and write-protected files fail here, before any time
    // is changed.
    Descriptor file(::open(toSystemPath(path).c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file) return lastError();
    return FileTimesEditor(std::move(file));
}

std::error_code FileTimesEditor::check() const {
    struct stat status {};
    return errorOf(fstat(file_.get(), &status));
}

std::error_code FileTimesEditor::set(std::optional<FileTime> created, std::optional<FileTime> modified) {
    // The modification time goes first, so when it is refused the creation time stays untouched.
    if (modified) {
        if (const auto error = setModificationTime(file_, *modified)) return error;
    }
    return created ? storeCreationTime(file_, *created) : std::error_code();
}

}  // namespace qf::platform
