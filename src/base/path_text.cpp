#include "base/path_text.h"

#include "base/utf.h"
#include "quendal/text.h"

namespace qf {
namespace {

constexpr size_t kNone = std::string_view::npos;
constexpr size_t kLongestLeaf = 9999;
constexpr char32_t kLastSingleUnit = 0xFFFF;

size_t leafSeparator(std::string_view path) {
    const size_t backslash = path.rfind('\\');
    return backslash != kNone ? backslash : path.rfind('/');
}

std::string_view after(std::string_view path, size_t separator) {
    return separator == kNone ? path : path.substr(separator + 1);
}

std::string_view firstCodeUnits(std::string_view text, size_t limit) {
    if (text.size() <= limit) return text;
    std::string_view rest = text;
    for (size_t units = 0; !rest.empty();) {
        const size_t taken = text.size() - rest.size();
        units += takeUtf8(rest) > kLastSingleUnit ? 2 : 1;
        if (units > limit) return text.substr(0, taken);
    }
    return text;
}

/// Works on the bytes, so that a name which is not UTF-8 stays as it is.
std::string trimWhiteSpace(std::string_view text) {
    size_t begin = kNone;
    size_t end = 0;
    for (std::string_view rest = text; !rest.empty();) {
        const size_t position = text.size() - rest.size();
        const char32_t c = takeUtf8(rest).value_or(kReplacementCharacter);
        if (c <= kLastSingleUnit && QFStringUtils_isWhiteSpace(static_cast<uint16_t>(c))) continue;
        if (begin == kNone) begin = position;
        end = text.size() - rest.size();
    }
    return begin == kNone ? std::string() : std::string(text.substr(begin, end - begin));
}

}  // namespace

std::string_view KSPathUtils_parentPath(std::string_view path) {
    const size_t separator = leafSeparator(path);
    return path.substr(0, separator == kNone ? 0 : separator);
}

std::string_view KSPathUtils_leafName(std::string_view path) {
    return firstCodeUnits(after(path, leafSeparator(path)), kLongestLeaf);
}

std::string_view lastPathComponent(std::string_view path) {
    return after(path, path.find_last_of(kPathSeparators));
}

std::string childPath(std::string_view path, std::string_view name) {
    std::string joined(path);
    // An empty path gets no separator, which would turn a relative name into one below the root.
    if (!path.empty() && !path.ends_with('\\') && !name.starts_with('\\')) joined += '\\';
    return joined.append(name);
}

void KSPathUtils_ensureTrailingSeparator(std::string& path) {
    path = trimWhiteSpace(path);
    if (path.ends_with('\\') || path.ends_with('/')) return;
    path += path.find('/') != kNone ? '/' : '\\';
}

void KSPathUtils_removeTrailingSeparators(std::string& path) {
    if (path.empty()) return;
    const size_t last = path.find_last_not_of(kPathSeparators);
    path = last == kNone ? "/" : path.substr(0, last + 1);
}

}  // namespace qf
