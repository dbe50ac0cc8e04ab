// Trees are walked by descriptor, so neither an odd name nor a link that appears meanwhile can lead out of them.

#include "platform/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "platform/descriptor.h"
#include "platform/posix/entry_path.h"
#include "platform/posix/system_call.h"
#include "platform/result.h"

namespace qf::platform {
namespace {

/// Bounds the recursion; no path text can reach so deep.
constexpr int kDeepest = 4096;

class OpenFolder {
public:
    static Result<OpenFolder> open(int parent, const char* name, int flags) {
        Descriptor folder(openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags));
        DIR* stream = folder ? fdopendir(folder.get()) : nullptr;
        if (!stream) return lastError();
        return OpenFolder(stream, folder.leak());
    }

    static Result<OpenFolder> open(std::string_view path) { return open(AT_FDCWD, toSystemPath(path).c_str(), 0); }

    int descriptor() const { return descriptor_; }

    /// The next entry, valid until the next call; null at the end and after a failure.
    const dirent* next() {
        for (;;) {
            const dirent* entry = readdir(stream_.get());
            if (!entry || !isDotName(entry->d_name)) return entry;
        }
    }

private:
    struct Close {
        void operator()(DIR* stream) const { closedir(stream); }
    };

    OpenFolder(DIR* stream, int descriptor) : stream_(stream), descriptor_(descriptor) {}

    std::unique_ptr<DIR, Close> stream_;
    int descriptor_;
};

bool isFolderAt(int parent, const char* name, int flags) {
    struct stat status {};
    return fstatat(parent, name, &status, flags) == 0 && S_ISDIR(status.st_mode);
}

EntryKind kindOf(int parent, const dirent& entry) {
    if (entry.d_type == DT_DIR) return EntryKind::folder;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return EntryKind::file;
    if (!isFolderAt(parent, entry.d_name, 0)) return EntryKind::file;
    return isFolderAt(parent, entry.d_name, AT_SYMLINK_NOFOLLOW) ? EntryKind::folder : EntryKind::linkToFolder;
}

uint64_t sizeAt(int parent, const char* name, int depth) {
    const bool inTree = depth > 0;
    struct stat status {};
    if (fstatat(parent, name, &status, inTree ? AT_SYMLINK_NOFOLLOW : 0) != 0) return 0;
    if (S_ISREG(status.st_mode)) return static_cast<uint64_t>(status.st_size);
    if (!S_ISDIR(status.st_mode) || depth > kDeepest) return 0;

    auto folder = OpenFolder::open(parent, name, inTree ? O_NOFOLLOW : 0);
    if (!folder) return 0;
    uint64_t total = 0;
    while (const dirent* entry = folder->next()) total += sizeAt(folder->descriptor(), entry->d_name, depth + 1);
    return total;
}

/// True as well for the root, and when the system cannot tell.
bool isMountPoint(int folder) {
    struct statx own {};
    struct statx parent {};
    if (statx(folder, "", AT_EMPTY_PATH, STATX_INO, &own) != 0) return true;
    if (own.stx_attributes & STATX_ATTR_MOUNT_ROOT) return true;
    if (statx(folder, "..", 0, STATX_INO, &parent) != 0) return true;
    return own.stx_dev_major != parent.stx_dev_major || own.stx_dev_minor != parent.stx_dev_minor ||
           own.stx_ino == parent.stx_ino;
}

std::error_code removeAt(int parent, const char* name, int depth) {
    if (!isFolderAt(parent, name, AT_SYMLINK_NOFOLLOW)) return errorOf(unlinkat(parent, name, 0));
    if (depth > kDeepest) return std::make_error_code(std::errc::filename_too_long);

    // A folder that cannot be opened can still be removed, if it is empty.
    if (auto folder = OpenFolder::open(parent, name, O_NOFOLLOW)) {
        if (isMountPoint(folder->descriptor())) return std::make_error_code(std::errc::device_or_resource_busy);
        while (const dirent* entry = folder->next()) {
            const std::error_code error = removeAt(folder->descriptor(), entry->d_name, depth + 1);
            if (error && error != std::errc::no_such_file_or_directory) return error;
        }
    }
    return errorOf(unlinkat(parent, name, AT_REMOVEDIR));
}

}  // namespace

std::vector<FolderEntry> listFolder(std::string_view path) {
    std::vector<FolderEntry> entries;
    if (auto folder = OpenFolder::open(path)) {
        while (const dirent* entry = folder->next()) {
            entries.push_back({fromSystemPath(entry->d_name), kindOf(folder->descriptor(), *entry)});
        }
    }
    return entries;
}

bool isFolderEmpty(std::string_view path) {
    auto folder = OpenFolder::open(path);
    errno = 0;
    return folder && !folder->next() && errno == 0;
}

uint64_t treeSize(std::string_view path) {
    return sizeAt(AT_FDCWD, toEntryPath(path).c_str(), 0);
}

std::error_code removeTree(std::string_view path) {
    const SplitPath entry = splitEntryPath(path);
    if (entry.name.empty() || isDotName(entry.name)) return std::make_error_code(std::errc::invalid_argument);
    // The way to the parent may lead through the tree itself, and would be gone before the end.
    const Descriptor parent(open(entry.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return parent ? removeAt(parent.get(), entry.name.c_str(), 0) : lastError();
}

}  // namespace qf::platform
