/*
 * Brings paths into the form that calls on directory entries need, and splits or resolves them.
 */
#include "platform/posix/entry_path.h"

#include <climits>
#include <cstdlib>

#include "platform/posix/system_call.h"

namespace qf::platform {

std::string toEntryPath(std::string_view path) {
    std::string systemPath = toSystemPath(path);
    while (systemPath.size() > 1 && systemPath.back() == '/') systemPath.pop_back();
    // A lone slash stays: "/a//" ends as "/a", but "//" as "/".
    return systemPath;
}

SplitPath splitEntryPath(std::string_view path) {
    std::string entry = toEntryPath(path);
    const size_t slash = entry.rfind('/');
    // A bare name lies in the current folder: "a" gives "./" and "a", while "/a" gives "/" and
    // "a".
    if (slash == std::string::npos) return {"./", std::move(entry)};
    return {entry.substr(0, slash + 1), entry.substr(slash + 1)};
}

Result<std::string> resolveSystemPath(const std::string& systemPath) {
    char resolved[PATH_MAX];
    if (!realpath(systemPath.c_str(), resolved)) return lastError();
    return std::string(resolved);
}

}  // namespace qf::platform
