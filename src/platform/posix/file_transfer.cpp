#include "platform/file_transfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "platform/file_system.h"
#include "platform/posix/creation_time.h"
#include "platform/posix/entry_path.h"
#include "platform/posix/file_calls.h"
#include "platform/posix/system_call.h"

namespace qf::platform {
namespace {

constexpr mode_t kPermissions = 0777;

/// A file that stays as it is, as far as the library's own writers go, for as long as this lives.
struct Source {
    FileReader file;
    struct stat status;
};

Result<Source> openSource(std::string_view path) {
    auto file = FileReader::open(path);
    if (!file) return file.error();
    if (const auto error = file->keepWritersOut()) return error;
    struct stat status {};
    if (fstat(file->descriptor().get(), &status) != 0) return lastError();
    return Source{std::move(*file), status};
}

bool isSameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool isSameFile(const Source& source, std::string_view path) {
    struct stat other {};
    return stat(toSystemPath(path).c_str(), &other) == 0 && isSameFile(source.status, other);
}

std::error_code copyBytes(FileReader& from, FileWriter& to) {
    // The kernel copies what it can. Whatever stops it, the plain loop goes on from there or meets the real error.
    constexpr size_t kKernelPiece = size_t{1} << 30;
    while (copy_file_range(from.descriptor().get(), nullptr, to.descriptor().get(), nullptr, kKernelPiece, 0) > 0) {
    }

    constexpr size_t kBufferSize = 256 * 1024;
    const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(kBufferSize);
    for (;;) {
        const auto count = from.read({buffer.get(), kBufferSize});
        if (!count || *count == 0) return count.error();
        if (const auto error = to.write({buffer.get(), *count})) return error;
    }
}

/// Not every file system keeps permissions and times, and a copy is good without them.
std::error_code copyInto(FileWriter& copy, Source& source) {
    const int target = copy.descriptor().get();
    struct stat status {};
    if (fstat(target, &status) != 0) return lastError();
    if (!S_ISREG(status.st_mode)) return std::make_error_code(std::errc::invalid_argument);

    fchmod(target, source.status.st_mode & kPermissions);
    if (const auto error = copyBytes(source.file, copy)) return error;
    const timespec times[] = {{.tv_nsec = UTIME_OMIT}, source.status.st_mtim};
    futimens(target, times);
    return {};
}

std::error_code syncFolderOf(std::string_view path) {
    const Descriptor folder(open(splitEntryPath(path).folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder ? flushToDisk(folder) : std::error_code();
}

/// Takes away the old name of a file that has two now, or else the new one.
std::error_code dropOldName(const std::string& oldPath, const std::string& newPath) {
    if (unlink(oldPath.c_str()) == 0 || errno == ENOENT) return {};
    const std::error_code error = lastError();
    // A network volume may report a failure after it has done the work.
    if (access(oldPath.c_str(), F_OK) == 0) unlink(newPath.c_str());
    return error;
}

/// Other programs ignore our locks, and what they wrote during the copy may be missing from it.
std::error_code checkUnchanged(const Source& source) {
    struct stat now {};
    if (fstat(source.file.descriptor().get(), &now) != 0) return lastError();
    const struct stat& then = source.status;
    const bool unchanged = now.st_size == then.st_size && now.st_mtim.tv_sec == then.st_mtim.tv_sec &&
                           now.st_mtim.tv_nsec == then.st_mtim.tv_nsec;
    return unchanged ? std::error_code() : std::make_error_code(std::errc::device_or_resource_busy);
}

/// A copy takes a while, in which the source can lose its name to another file.
bool isReplaced(const Source& source, const std::string& systemPath) {
    struct stat found {};
    return stat(systemPath.c_str(), &found) == 0 && !isSameFile(source.status, found);
}

std::error_code moveAcrossVolumes(std::string_view sourcePath, std::string_view destination) {
    auto source = openSource(sourcePath);
    if (!source) return source.error();
    auto copy = FileWriter::open(destination, IfExists::fail);
    if (!copy) return copy.error();

    const std::string oldPath = toEntryPath(sourcePath);
    if (const auto created = creationTimeOf(oldPath)) storeCreationTime(copy->descriptor(), *created);
    if (const auto error = copyInto(*copy, *source)) return error;
    if (const auto error = flushToDisk(copy->descriptor())) return error;
    if (const auto error = syncFolderOf(destination)) return error;
    if (const auto error = checkUnchanged(*source)) return error;
    if (const auto error = copy->finish()) return error;
    return isReplaced(*source, oldPath) ? std::error_code() : dropOldName(oldPath, toSystemPath(destination));
}

/// For folders, and file systems without hard links: an empty entry of our own holds the name until the rename.
std::error_code renameOntoPlaceholder(std::string_view source, std::string_view destination) {
    const std::string from = toEntryPath(source);
    const std::string to = toSystemPath(destination);
    struct stat status {};
    if (lstat(from.c_str(), &status) != 0) return lastError();
    if (const auto error =
            S_ISDIR(status.st_mode) ? makeFolder(destination) : saveFile(destination, "", IfExists::fail)) {
        return error;
    }
    const std::error_code error = errorOf(rename(from.c_str(), to.c_str()));
    if (error) remove(to.c_str());
    return error;
}

std::error_code renameExclusive(std::string_view source, std::string_view destination) {
    const std::string from = toEntryPath(source);
    const std::string to = toSystemPath(destination);
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return lastError();

    if (link(from.c_str(), to.c_str()) == 0) return dropOldName(from, to);
    if (errno != EPERM && errno != ENOTSUP && errno != ENOSYS) return lastError();
    return renameOntoPlaceholder(source, destination);
}

}  // namespace

std::error_code copyFile(std::string_view sourcePath, std::string_view destination, IfExists ifExists) {
    auto source = openSource(sourcePath);
    if (!source) return source.error();
    if (isSameFile(*source, destination)) return std::make_error_code(std::errc::file_exists);
    auto copy = FileWriter::open(destination, ifExists, static_cast<uint64_t>(source->status.st_size));
    if (!copy) return copy.error();
    if (const auto error = copyInto(*copy, *source)) return error;
    return copy->finish();
}

std::error_code moveExclusive(std::string_view source, std::string_view destination) {
    const std::error_code error = renameExclusive(source, destination);
    if (error != std::errc::cross_device_link || pathKind(source) == PathKind::folder) return error;
    return moveAcrossVolumes(source, destination);
}

}  // namespace qf::platform
