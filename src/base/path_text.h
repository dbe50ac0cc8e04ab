// The library's rules for path texts. Callers compare the results, so their spelling is fixed. Only
// `KSPathUtils_pathKind` looks at the file system. Results that are views point into the argument.

#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace qf {

constexpr std::string_view kPathSeparators = "\\/";

using KSPathKind = platform::PathKind;

inline KSPathKind KSPathUtils_pathKind(std::string_view path) {
    return platform::pathKind(path);
}

/// The text before the last backslash; without one, before the last slash; without either, nothing.
std::string_view KSPathUtils_parentPath(std::string_view path);

/// The text after the separator at which `KSPathUtils_parentPath` splits, up to 9999 UTF-16 code units of it.
std::string_view KSPathUtils_leafName(std::string_view path);

/// The text after the last separator of either kind: the name that the file system sees.
std::string_view lastPathComponent(std::string_view path);

/// Joins with a backslash, unless one of the two brings a backslash to the joint.
std::string childPath(std::string_view path, std::string_view name);

/// Trims white space from both ends, and sees to a separator at the end: a slash if the path has one anywhere.
void KSPathUtils_ensureTrailingSeparator(std::string& path);

/// A path of nothing but separators becomes "/".
void KSPathUtils_removeTrailingSeparators(std::string& path);

}  // namespace qf
