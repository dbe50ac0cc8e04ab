#include "platform/posix/creation_time.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <charconv>

#include "platform/posix/system_call.h"

namespace qf::platform {
namespace {

/// Holds the seconds and the nanoseconds in decimal, with a blank between them.
constexpr const char* kAttribute = "user.quendal.creation_time";
constexpr uint32_t kNanosecondsPerSecond = 1'000'000'000;

std::optional<FileTime> storedCreationTime(const std::string& systemPath) {
    char text[32];
    const ssize_t length = getxattr(systemPath.c_str(), kAttribute, text, sizeof text);
    if (length <= 0) return std::nullopt;

    FileTime time;
    const char* end = text + length;
    const auto seconds = std::from_chars(text, end, time.seconds);
    if (seconds.ec != std::errc() || seconds.ptr == end) return std::nullopt;
    const auto fraction = std::from_chars(seconds.ptr + 1, end, time.nanoseconds);
    if (fraction.ec != std::errc() || time.nanoseconds >= kNanosecondsPerSecond) return std::nullopt;
    return time;
}

}  // namespace

std::optional<FileTime> creationTimeOf(const std::string& systemPath) {
    if (const auto stored = storedCreationTime(systemPath)) return stored;
    struct statx status {};
    if (statx(AT_FDCWD, systemPath.c_str(), 0, STATX_BTIME, &status) != 0) return std::nullopt;
    // Images of file systems are often made with birth times of zero.
    if (!(status.stx_mask & STATX_BTIME) || status.stx_btime.tv_sec == 0) return std::nullopt;
    return FileTime{status.stx_btime.tv_sec, status.stx_btime.tv_nsec};
}

std::error_code storeCreationTime(const Descriptor& file, FileTime time) {
    const std::string text = std::to_string(time.seconds) + ' ' + std::to_string(time.nanoseconds);
    return errorOf(fsetxattr(file.get(), kAttribute, text.data(), text.size(), 0));
}

}  // namespace qf::platform
