/*
 * Wraps the system's calls on files: interrupted opens, writes and flushes are retried, and
 * partial writes are continued.
 */
#include "platform/posix/file_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/posix/system_call.h"

namespace qf::platform {

Descriptor openFile(const std::string& systemPath, int flags) {
    constexpr mode_t kNewFileMode = 0666;
    // O_CLOEXEC keeps the descriptor, and with it any lock, from leaking into programs that this
    // process starts.
    return Descriptor(retryInterrupted(
        [&] { return ::open(systemPath.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, kNewFileMode); }));
}

std::error_code lock(const Descriptor& file, int kind) {
    // LOCK_NB turns waiting into EWOULDBLOCK, the one error that is passed on.
    if (flock(file.get(), kind | LOCK_NB) != 0 && errno == EWOULDBLOCK) return lastError();
    return {};
}

std::error_code writeAll(const Descriptor& file, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = retryInterrupted([&] { return ::write(file.get(), bytes.data(), bytes.size()); });
        if (written < 0) return lastError();
        // Without this, a write that takes no bytes would repeat forever.
        if (written == 0) return std::make_error_code(std::errc::io_error);
        bytes = bytes.subspan(static_cast<size_t>(written));
    }
    return {};
}

std::error_code flushToDisk(const Descriptor& file) {
    // EINVAL: the file system has nothing of the kind to flush.
    if (retryInterrupted([&] { return fsync(file.get()); }) == 0 || errno == EINVAL) return {};
    return lastError();
}

}  // namespace qf::platform
