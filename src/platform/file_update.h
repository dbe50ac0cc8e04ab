#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace qf::platform {

/// Gives a file new contents so that a failure, even in the middle of writing, leaves the old ones.
///
/// The contents are written beside the file and renamed over it, with its owner, permissions, attributes and creation
/// time; a symbolic link is followed. Where that would lose something (a second hard link, another user's ownership) or
/// the folder forbids it, the file is overwritten, and its old contents are written back after a failure.
class FileUpdate {
public:
    /// Fails where a replacing `FileWriter` would, and keeps other writers and mappings out in the same way.
    static Result<FileUpdate> open(std::string_view path);

    /// Call it once. Where there was no file, a failure leaves none.
    std::error_code commit(std::string_view contents);

private:
    FileUpdate() = default;

    /// For what has no contents to lose: a new file, a pipe or a device.
    std::optional<FileWriter> writer_;
    Descriptor old_;
    std::string path_;
};

}  // namespace qf::platform
