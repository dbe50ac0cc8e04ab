/*
 * Replaces what a file holds, or creates it if the path leads to no regular file. `open` settles
 * which: a `FileWriter` takes the new contents, or the old file is opened and locked. For an old
 * file, `commit` first builds a `Successor` beside it and renames that over it. If no equal
 * successor can be made or the rename fails, it writes into the old file through the locked
 * descriptor.
 */
#include "platform/file_update.h"

#include <fcntl.h>
#include <linux/limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/posix/creation_time.h"
#include "platform/posix/entry_path.h"
#include "platform/posix/file_calls.h"
#include "platform/posix/system_call.h"

namespace qf::platform {
namespace {

/// They include the access list. A file system without attributes has none to lose.
bool copyExtendedAttributes(const Descriptor& from, const Descriptor& to) {
    fremovexattr(to.get(), "system.posix_acl_access");  // A new file inherits one from its folder.

    std::string names(XATTR_LIST_MAX, '\0');
    const ssize_t length = flistxattr(from.get(), names.data(), names.size());
    if (length < 0) return errno == ENOTSUP;

    std::string value(XATTR_SIZE_MAX, '\0');
    // Each name ends in a null byte: "user.a" and "user.b" give a length of 14, and the pointer
    // moves by 7 each time.
    for (const char* name = names.data(); name < names.data() + length; name += std::strlen(name) + 1) {
        const ssize_t size = fgetxattr(from.get(), name, value.data(), value.size());
        if (size < 0 || fsetxattr(to.get(), name, value.data(), static_cast<size_t>(size), 0) != 0) return false;
    }
    return true;
}

/// Makes `contents` all that the file holds, on the disk.
std::error_code store(const Descriptor& file, std::string_view contents) {
    if (lseek(file.get(), 0, SEEK_SET) != 0) return lastError();
    if (const auto error = writeAll(file, bytesOf(contents))) return error;
    // Cuts off what is left of longer old contents: 10 bytes written over 25 would otherwise be
    // followed by the last 15 old ones.
    if (retryInterrupted([&] { return ftruncate(file.get(), static_cast<off_t>(contents.size())); }) != 0) {
        return lastError();
    }
    return flushToDisk(file);
}

/// A new file in the folder of an old one. It is removed again unless it takes that one's place.
class Successor {
public:
    explicit Successor(const std::string& oldPath)
        : oldPath_(oldPath),
          path_(oldPath.substr(0, oldPath.rfind('/')) + "/.quendal-XXXXXX"),
          file_(mkostemp(path_.data(), O_CLOEXEC)) {}

    ~Successor() {
        // `takeOver` closes the descriptor after its rename, so an open one means that the new
        // file still has its temporary name.
        if (file_) unlink(path_.c_str());
    }

    /// False when it cannot be all that `old` is.
    bool inheritFrom(const Descriptor& old) {
        struct stat status {};
        // With a second hard link, a rename would leave the other name on the old contents.
        if (!file_ || fstat(old.get(), &status) != 0 || status.st_nlink != 1) return false;
        if (const auto created = creationTimeOf(oldPath_)) storeCreationTime(file_, *created);
        // The mode comes last because `fchown` can clear the set-user-ID and set-group-ID bits.
        return fchown(file_.get(), status.st_uid, status.st_gid) == 0 && copyExtendedAttributes(old, file_) &&
               fchmod(file_.get(), status.st_mode & ALLPERMS) == 0;
    }

    std::error_code fill(std::string_view contents) { return store(file_, contents); }

    /// False, for one, when the old file is a mount point.
    bool takeOver() {
        if (rename(path_.c_str(), oldPath_.c_str()) != 0) return false;
        file_.close();
        return true;
    }

private:
    const std::string oldPath_;
    // Must be declared before `file_`: `mkostemp` writes the name it chose into this string.
    std::string path_;
    Descriptor file_;
};

// Keeps the old contents in memory to put them back if storing fails. The caller gets the first
// error, whatever becomes of the restoring.
std::error_code overwrite(const Descriptor& file, std::string_view path, std::string_view contents) {
    const auto before = readFile(path);
    const std::error_code error = store(file, contents);
    if (error && before) store(file, *before);
    return error;
}

}  // namespace

Result<FileUpdate> FileUpdate::open(std::string_view path) {
    FileUpdate update;
    const std::string systemPath = toSystemPath(path);
    if (struct stat status{}; stat(systemPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        auto writer = FileWriter::open(path, IfExists::replace);
        if (!writer) return writer.error();
        update.writer_.emplace(std::move(*writer));
        return update;
    }

    update.path_ = path;
    update.old_ = openFile(systemPath, O_WRONLY);
    if (!update.old_) return lastError();
    if (const auto error = lock(update.old_, LOCK_EX)) return error;
    return update;
}

std::error_code FileUpdate::commit(std::string_view contents) {
    if (writer_) {
        if (const auto error = writer_->write(contents)) return error;
        return writer_->finish();
    }
    // Links are resolved first, since a rename onto a link would replace the link and not its
    // target.
    if (const auto target = resolveSystemPath(toSystemPath(path_))) {
        if (Successor successor(*target); successor.inheritFrom(old_)) {
            // No falling back here: after a full disk, say, the old file is still whole, and
            // overwriting would put it at risk.
            if (const auto error = successor.fill(contents)) return error;
            if (successor.takeOver()) return {};
        }
    }
    return overwrite(old_, path_, contents);
}

}  // namespace qf::platform
