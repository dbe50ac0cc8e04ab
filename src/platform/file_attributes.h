#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/descriptor.h"
#include "platform/result.h"

namespace qf::platform {

/// Time since 1970-01-01 00:00:00 UTC, in a wider range than a count of nanoseconds has.
struct FileTime {
    int64_t seconds = 0;
    uint32_t nanoseconds = 0;
};

struct FileAttributes {
    /// 0 for anything but a regular file.
    uint64_t size;
    FileTime created;
    FileTime modified;
};

/// Follows links; one that leads nowhere answers for itself.
Result<FileAttributes> fileAttributes(std::string_view path);

/// A file that is open for changing its times.
class FileTimesEditor {
public:
    /// The file must be readable and writable; a folder is refused.
    static Result<FileTimesEditor> open(std::string_view path);

    /// Whether the system still answers for the file.
    std::error_code check() const;

    /// Sets the times that are given. Where the volume cannot keep a creation time, the other is set all the same.
    std::error_code set(std::optional<FileTime> created, std::optional<FileTime> modified);

private:
    explicit FileTimesEditor(Descriptor file) : file_(std::move(file)) {}

    Descriptor file_;
};

}  // namespace qf::platform
