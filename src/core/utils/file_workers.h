// The file work behind both the plain and the asynchronous Lua functions. Any thread; nothing here knows Lua.

#pragma once

#include "base/free_name.h"
#include "core/threading/data.h"

namespace qf {

constexpr const char* kUnableToCopy = "Unable to copy file.";
constexpr const char* kUnableToMove = "Unable to move file.";
constexpr const char* kNoUniquePath = "Could not create a unique path.";

struct FileOutcome {
    bool succeeded;
    /// The path that was written, or what went wrong.
    std::string text;
};

/// Moves a file, not a folder, and replaces nothing.
FileOutcome QFFileUtilsWin_moveFile(const std::string& source, const std::string& destination);
FileOutcome QFFileUtilsWin_moveToUniquelyNamedFile(const std::string& source, const std::string& destination);
FileOutcome QFFileUtilsWin_copyToUniquelyNamedFile(const std::string& source, const std::string& destination,
                                                   bool hardLink);

/// `data` may be null, which is a failure.
FileOutcome QFFileUtilsWin_saveToFile(const Data* data, const std::string& path);
FileOutcome QFFileUtilsWin_saveToUniquelyNamedFile(const Data* data, const std::string& path);

enum class Naming { asGiven, firstFree };

/// Saves under `path`, replacing a file there, or under its first free variant.
ClaimedName saveBytes(Bytes bytes, std::string_view path, Naming naming);

std::string cannotSaveText(std::string_view path, std::error_code error);

}  // namespace qf
