/*
 * Reads, replaces and appends to files, with advisory locks between this library's readers and
 * writers. FileWriter::open first tries to create the file; if it exists and may be replaced, it
 * takes the writer's lock, checks for room and only then empties it. A writer that created its
 * file keeps the path and removes the file on destruction unless finish() succeeded, while one
 * that replaces a file has no path to remove. A lock lasts as long as the open file that took it.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/file_calls.h"
#include "platform/posix/system_call.h"
#include "platform/system_path.h"

namespace qf::platform {
namespace {

/// False when a replacing writer got to the file between its creation and the lock. A reader that did has found it
/// empty, and sharing its lock keeps writers out just as well.
bool claimNewFile(const Descriptor& file) {
    struct stat status {};
    // The shared lock is the second try, which works beside a reader but not beside a writer. The
    // size is read after locking, so a writer that came and went shows by the bytes it left.
    return (!lock(file, LOCK_EX) || !lock(file, LOCK_SH)) && fstat(file.get(), &status) == 0 && status.st_size == 0;
}

// Reserves the extra blocks while the old contents are still there, so a full volume fails the
// save before anything is lost. Replacing 10 bytes by 100 reserves 90 from offset 10, and the
// visible size stays 10.
std::error_code checkRoomToGrow(const Descriptor& file, const struct stat& status, uint64_t newSize) {
    const off_t size = status.st_size;
    if (size == 0 || newSize <= static_cast<uint64_t>(size)) return {};
    if (fallocate(file.get(), FALLOC_FL_KEEP_SIZE, size, static_cast<off_t>(newSize) - size) == 0) return {};
    // Other errors, such as a file system that cannot reserve, say nothing about room, so the save
    // goes on.
    if (errno != ENOSPC && errno != EDQUOT) return {};
    // Taken before the cleanup, whose calls may overwrite errno.
    const std::error_code noRoom = lastError();
    // Gives back the blocks that were reserved before the volume ran out, which would count as a modification.
    if (ftruncate(file.get(), size) != 0) return lastError();
    const timespec times[] = {{.tv_nsec = UTIME_OMIT}, status.st_mtim};
    futimens(file.get(), times);
    return noRoom;
}

/// The lock comes first: cutting a mapped file would pull the bytes from under its readers.
std::error_code discardContents(const Descriptor& file, uint64_t expectedSize) {
    struct stat status {};
    if (fstat(file.get(), &status) != 0) return lastError();
    // Devices and pipes have no stored contents to cut, and ftruncate would fail on them.
    if (!S_ISREG(status.st_mode)) return {};
    if (const auto error = lock(file, LOCK_EX)) return error;
    if (const auto error = checkRoomToGrow(file, status, expectedSize)) return error;
    return errorOf(retryInterrupted([&] { return ftruncate(file.get(), 0); }));
}

}  // namespace

Result<FileReader> FileReader::open(std::string_view path) {
    Descriptor file = openFile(toSystemPath(path), O_RDONLY);
    struct stat status {};
    if (!file || fstat(file.get(), &status) != 0) return lastError();
    // A folder can be opened for reading, so it has to be refused here. Checking the open
    // descriptor, not the path, means that the name cannot change hands in between.
    if (S_ISDIR(status.st_mode)) return std::errc::is_a_directory;
    if (!S_ISREG(status.st_mode)) return std::errc::invalid_argument;
    return FileReader(std::move(file));
}

Result<size_t> FileReader::read(std::span<uint8_t> buffer) {
    // Fewer bytes than the buffer holds is no error, and 0 marks the end of the file.
    const ssize_t count = retryInterrupted([&] { return ::read(file_.get(), buffer.data(), buffer.size()); });
    if (count < 0) return lastError();
    return static_cast<size_t>(count);
}

std::error_code FileReader::readAt(uint64_t offset, std::span<uint8_t> buffer) const {
    while (!buffer.empty()) {
        // pread leaves the position that read() uses alone. After 60 of 100 bytes at offset 50,
        // the next round asks for 40 at 110.
        const ssize_t count = retryInterrupted(
            [&] { return ::pread(file_.get(), buffer.data(), buffer.size(), static_cast<off_t>(offset)); });
        if (count < 0) return lastError();
        // Unlike in read(), the end of the file is an error here, because the caller wants the
        // whole buffer filled.
        if (count == 0) return std::make_error_code(std::errc::io_error);
        buffer = buffer.subspan(static_cast<size_t>(count));
        offset += static_cast<uint64_t>(count);
    }
    return {};
}

std::error_code FileReader::keepWritersOut() {
    // Shared, so several readers can hold it together. A file that a writer has locked gives an
    // error at once.
    return lock(file_, LOCK_SH);
}

Result<uint64_t> FileReader::size() const {
    struct stat status {};
    if (fstat(file_.get(), &status) != 0) return lastError();
    return static_cast<uint64_t>(status.st_size);
}

Result<FileWriter> FileWriter::open(std::string_view path, IfExists ifExists, uint64_t expectedSize) {
    std::string systemPath = toSystemPath(path);
    // O_EXCL makes the check and the creation one step, so success proves that the file is ours to
    // remove.
    Descriptor created = openFile(systemPath, O_WRONLY | O_CREAT | O_EXCL);
    if (!created && errno != EEXIST) return lastError();
    if (created && claimNewFile(created)) return FileWriter(std::move(created), std::move(systemPath));
    if (ifExists == IfExists::fail) return std::errc::file_exists;

    // A lock taken through this descriptor would refuse the one that discardContents asks for
    // through the next.
    created.close();
    // O_CREAT covers a file that vanished since the first try. There is no O_TRUNC, because the
    // contents must survive until the lock and the room are certain.
    Descriptor existing = openFile(systemPath, O_WRONLY | O_CREAT);
    if (!existing) return lastError();
    if (const auto error = discardContents(existing, expectedSize)) return error;
    return FileWriter(std::move(existing), {});
}

FileWriter::FileWriter(Descriptor file, std::string unfinishedPath)
    : file_(std::move(file)), unfinishedPath_(std::move(unfinishedPath)) {}

// The exchange surely empties the other's path; otherwise the moved-from writer could unlink the
// file that this one is still writing.
FileWriter::FileWriter(FileWriter&& other) noexcept
    : file_(std::move(other.file_)), unfinishedPath_(std::exchange(other.unfinishedPath_, {})) {}

FileWriter::~FileWriter() {
    if (!unfinishedPath_.empty()) unlink(unfinishedPath_.c_str());
}

std::error_code FileWriter::write(std::span<const uint8_t> bytes) {
    return writeAll(file_, bytes);
}

std::error_code FileWriter::write(std::string_view text) {
    return write(bytesOf(text));
}

std::error_code FileWriter::finish() {
    const std::error_code error = file_.close();
    // Closing may report a write error that was held back, so the path is dropped only afterwards,
    // and a failure still removes a new file.
    if (!error) unfinishedPath_.clear();
    return error;
}

Result<std::string> readFile(std::string_view path) {
    auto file = FileReader::open(path);
    if (!file) return file.error();

    // The size is only a hint: the file may grow, and those that the kernel makes up claim to be empty.
    constexpr size_t kSpareRoom = 4096;
    std::string contents(file->size().valueOr(0) + kSpareRoom, '\0');
    size_t filled = 0;
    for (;;) {
        // The spare room keeps the size above zero, so doubling always gains space. A read into an
        // empty buffer would return 0 and pass for the end of the file.
        if (filled == contents.size()) contents.resize(2 * filled);
        const auto count = file->read({reinterpret_cast<uint8_t*>(contents.data()) + filled, contents.size() - filled});
        if (!count) return count.error();
        if (*count == 0) break;
        filled += *count;
    }
    contents.resize(filled);
    return contents;
}

std::error_code saveFile(std::string_view path, std::span<const uint8_t> bytes, IfExists ifExists) {
    auto file = FileWriter::open(path, ifExists, bytes.size());
    if (!file) return file.error();
    if (const auto error = file->write(bytes)) return error;
    return file->finish();
}

std::error_code saveFile(std::string_view path, std::string_view text, IfExists ifExists) {
    return saveFile(path, bytesOf(text), ifExists);
}

std::error_code appendToFile(std::string_view path, std::string_view text) {
    // O_APPEND puts each write at the current end of the file. No lock is taken, and what was
    // written before a failure stays.
    Descriptor file = openFile(toSystemPath(path), O_WRONLY | O_CREAT | O_APPEND);
    if (!file) return lastError();
    if (const auto error = writeAll(file, bytesOf(text))) return error;
    return file.close();
}

}  // namespace qf::platform
