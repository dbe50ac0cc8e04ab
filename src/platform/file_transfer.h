// Copying and moving. Whatever fails, the source is left as it was and no partial new file stays behind.

#pragma once

#include "platform/file.h"

namespace qf::platform {

/// Copies a regular file with its permissions and modification time, by the rules of `FileWriter`. A file is not copied
/// onto itself, under whatever name.
std::error_code copyFile(std::string_view source, std::string_view destination, IfExists ifExists);

/// Moves a file or folder, and fails with `file_exists` rather than replace anything. Only files can go to another
/// volume; the source goes once the copy is safely stored.
std::error_code moveExclusive(std::string_view source, std::string_view destination);

}  // namespace qf::platform
