#include "platform/system_path.h"

namespace qf::platform {
namespace {

constexpr std::string_view kBackslashStandIn = "\xEF\x81\x9C";  // U+F05C

// A name on disk may hold the stand-in itself. An odd number of these marks before a stand-in says so, and marks that
// the name really has in that place are doubled.
constexpr std::string_view kMark = "\xEF\x80\x80";  // U+F000

size_t trailingMarks(std::string_view text) {
    size_t count = 0;
    for (; text.ends_with(kMark); text.remove_suffix(kMark.size())) ++count;
    return count;
}

}  // namespace

std::string toSystemPath(std::string_view path) {
    path = path.substr(0, path.find('\0'));
    std::string converted;
    converted.reserve(path.size());
    while (!path.empty()) {
        if (path.starts_with(kBackslashStandIn)) {
            const size_t marks = trailingMarks(converted);
            converted.resize(converted.size() - (marks - marks / 2) * kMark.size());
            converted += marks % 2 ? kBackslashStandIn : "\\";
            path.remove_prefix(kBackslashStandIn.size());
        } else {
            converted += path.front() == '\\' ? '/' : path.front();
            path.remove_prefix(1);
        }
    }
    return converted;
}

std::string fromSystemPath(std::string_view systemPath) {
    std::string converted;
    converted.reserve(systemPath.size());
    while (!systemPath.empty()) {
        const bool literal = systemPath.starts_with(kBackslashStandIn);
        if (literal || systemPath.front() == '\\') {
            for (size_t marks = trailingMarks(converted) + literal; marks > 0; --marks) converted += kMark;
            converted += kBackslashStandIn;
        } else {
            converted += systemPath.front();
        }
        systemPath.remove_prefix(literal ? kBackslashStandIn.size() : 1);
    }
    return converted;
}

}  // namespace qf::platform
