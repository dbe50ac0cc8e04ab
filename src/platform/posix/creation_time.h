// The system cannot set a file's birth time, so a chosen creation time is kept in an extended attribute.

#pragma once

#include <string>

#include "platform/file_attributes.h"

namespace qf::platform {

/// The stored creation time, else the birth time, if the file system knows that.
std::optional<FileTime> creationTimeOf(const std::string& systemPath);

std::error_code storeCreationTime(const Descriptor& file, FileTime time);

}  // namespace qf::platform
