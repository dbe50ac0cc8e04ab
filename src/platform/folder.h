// Listing folders, and measuring and removing whole trees. No link inside a tree is ever followed.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace qf::platform {

enum class EntryKind { file, folder, linkToFolder };

struct FolderEntry {
    /// A path text: joined to the folder's, it leads to the entry.
    std::string name;
    EntryKind kind;
};

/// As many entries as can be read, in the order of the file system and without "." and "..".
std::vector<FolderEntry> listFolder(std::string_view path);

/// False too for a folder that cannot be read.
bool isFolderEmpty(std::string_view path);

/// The bytes of a file, or of all files below a folder. Links in the tree and what cannot be read count as 0.
uint64_t treeSize(std::string_view path);

/// Removes a folder with all that is in it, or a link, and stops at the first failure. Mount points are such failures.
std::error_code removeTree(std::string_view path);

}  // namespace qf::platform
