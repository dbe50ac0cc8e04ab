/*
 * Turns the kernel's mount table into a list of mounts and tells remote and optical ones by their
 * type. parseMountTable() cuts the text into lines and parseMount() cuts a line into fields, both
 * consuming it from the front with takeUntil(). A field is unescaped only after it is cut out, so
 * that an escaped space does not split a name.
 */
#include "platform/posix/mount_table.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

namespace qf::platform {
namespace {

constexpr size_t kEscapeLength = 4;

// Without a separator the whole text is taken and nothing is left.
std::string_view takeUntil(std::string_view& text, char separator) {
    const std::string_view taken = text.substr(0, text.find(separator));
    text.remove_prefix(std::min(taken.size() + 1, text.size()));
    return taken;
}

// The digits must fill the escape and fit a byte: \040 gives 32, while \777 gives nothing and is
// kept as plain text.
std::optional<uint8_t> escapeAt(std::string_view text) {
    if (text.size() < kEscapeLength || text[0] != '\\') return std::nullopt;
    const bool hexadecimal = text[1] == 'x';
    const char* end = text.data() + kEscapeLength;
    uint8_t byte = 0;
    const auto read = std::from_chars(text.data() + (hexadecimal ? 2 : 1), end, byte, hexadecimal ? 16 : 8);
    return read.ec == std::errc() && read.ptr == end ? std::optional(byte) : std::nullopt;
}

std::optional<Mount> parseMount(std::string_view line) {
    const auto field = [&line] { return unescapeName(takeUntil(line, ' ')); };
    field();  // the mount's id
    field();  // its parent's
    // Braces evaluate their initialisers in order, so the fields are read as they stand in the
    // line.
    Mount mount{.device = field(), .root = field(), .mountPoint = field()};

    // The number of optional fields before it varies, so it is searched for.
    constexpr std::string_view kEndOfOptions = " - ";
    const size_t end = line.find(kEndOfOptions);
    if (end == std::string_view::npos) return std::nullopt;
    line.remove_prefix(end + kEndOfOptions.size());
    mount.type = field();
    mount.source = field();
    return mount;
}

}  // namespace

bool Mount::isRemote() const {
    return type == "nfs" || type == "nfs4" || type == "cifs" || type == "smb3" || type == "fuse.sshfs";
}

bool Mount::isOpticalDisc() const {
    return type == "iso9660" || type == "udf";
}

std::vector<Mount> parseMountTable(std::string_view table) {
    std::vector<Mount> mounts;
    while (!table.empty()) {
        auto mount = parseMount(takeUntil(table, '\n'));
        if (!mount) continue;
        // A later line covers an earlier one at the same mount point.
        std::erase_if(mounts, [&](const Mount& covered) { return covered.mountPoint == mount->mountPoint; });
        mounts.push_back(std::move(*mount));
    }
    return mounts;
}

std::string unescapeName(std::string_view name) {
    std::string plain;
    while (!name.empty()) {
        const auto escaped = escapeAt(name);
        plain += escaped ? static_cast<char>(*escaped) : name.front();
        name.remove_prefix(escaped ? kEscapeLength : 1);
    }
    return plain;
}

}  // namespace qf::platform
