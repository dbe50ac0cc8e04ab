// QFFileUtilsImp: file operations that keep their caller waiting.

#include "core/utils/file_module.h"

#include "base/path_text.h"
#include "core/lua/binding/values.h"
#include "core/utils/file_workers.h"
#include "core/utils/modules.h"
#include "platform/file_transfer.h"
#include "platform/folder.h"
#include "platform/trash.h"
#include "quendal/files.h"

namespace qf {
namespace {

// Text that was put in is not searched again, so turning "\n" into "\r\n" ends. `from` must not be
// empty, or the loop would find it at 0 forever.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string replaced;
    replaced.reserve(text.size());
    for (size_t found; (found = text.find(from)) != std::string_view::npos; text.remove_prefix(found + from.size())) {
        replaced.append(text, 0, found).append(to);
    }
    return replaced.append(text);
}

/// The levels that were made before a failure stay.
bool makeFolderWithParents(std::string_view path) {
    // The search starts at index 1, so a leading separator does not yield an empty first level.
    // `a\b\c` is handled as `a`, then `a\b`, then the whole path, for which `end` is `npos`.
    size_t end = 0;
    do {
        end = path.find_first_of(kPathSeparators, end + 1);
        const std::string_view level = path.substr(0, end);
        if (KSPathUtils_pathKind(level) == KSPathKind::none) platform::makeFolder(level);
        // Asked again, since another thread may have made it first.
        if (KSPathUtils_pathKind(level) != KSPathKind::folder) return false;
    } while (end != std::string_view::npos);
    return true;
}

// True means that nothing is left at the path, so a missing one counts as success. The trash is
// for folders; a file is deleted for good whatever `folderToTrash` says.
bool remove(std::string_view path, bool folderToTrash) {
    const KSPathKind kind = KSPathUtils_pathKind(path);
    if (kind == KSPathKind::none) return true;
    if (kind == KSPathKind::file) return !platform::removeFile(path);
    return folderToTrash ? platform::moveToTrash(path) : !platform::removeTree(path);
}

/// A table names the folder, with its separator, and perhaps a new name.
std::string checkMoveTarget(lua_State* L, int index, std::string_view source) {
    // `index` must be positive, since the value pushed below would shift a negative one. No
    // separator is added: folder `D:\out\` and source `C:\in\a.txt` give `D:\out\a.txt`, while a
    // `filename` of `b.txt` gives `D:\out\b.txt`.
    if (!lua_istable(L, index)) return std::string(lua::checkPath(L, index));
    lua_getfield(L, index, "folder");
    const std::string folder(lua::checkPath(L, -1));
    return folder + lua::Options(L, index).string("filename").value_or(std::string(lastPathComponent(source)));
}

int pushPathWritten(lua_State* L, const FileOutcome& outcome, const char* whenFailed) {
    // The inner parentheses matter: `whenFailed + ' '` would move the pointer by 32 characters
    // instead of joining texts. A failure reads like "Unable to copy file. Source doesn't exist:
    // a.txt".
    if (!outcome.succeeded) lua::raise(L, whenFailed + (' ' + outcome.text));
    return lua::results(L, outcome.text);
}

// Gives false or one of two strings, so a script can use the result as a plain condition or ask
// for the kind.
int exists_L(lua_State* L) {
    const KSPathKind kind = KSPathUtils_pathKind(lua::checkPath(L, 1));
    if (kind == KSPathKind::none) return lua::results(L, false);
    return lua::results(L, kind == KSPathKind::folder ? "directory" : "file");
}

int empty_L(lua_State* L) {
    const std::string_view path = lua::checkPath(L, 1);
    const KSPathKind kind = KSPathUtils_pathKind(path);
    // A missing folder and a file are errors, so a result of false means a folder that has
    // entries.
    if (kind == KSPathKind::none) lua::raise(L, "No directory exists at the given path.");
    if (kind == KSPathKind::file) lua::raise(L, "A file exists at the given path, not a directory.");
    return lua::results(L, platform::isFolderEmpty(path));
}

int copy_L(lua_State* L) {
    const std::string_view source = lua::checkPath(L, 1);
    const std::string_view destination = lua::checkPath(L, 2);
    // An existing destination is replaced only when the third argument is true; otherwise the copy
    // fails.
    const auto ifExists = lua::toBoolean(L, 3) == true ? platform::IfExists::replace : platform::IfExists::fail;
    if (platform::copyFile(source, destination, ifExists)) lua::raise(L, kUnableToCopy);
    return 0;
}

// Any failure gives the same message, since the error code is dropped. The folder object is tested
// first, so `checkMoveTarget` does not see one and its path check is not reached.
int move_L(lua_State* L) {
    const std::string_view source = lua::checkPath(L, 1);
    // A QFFolder object does not tell its path.
    if (QFFolderWin_isNativeFolder_L(L, 2) || platform::moveExclusive(source, checkMoveTarget(L, 2, source))) {
        lua::raise(L, kUnableToMove);
    }
    return 0;
}

int delete_L(lua_State* L) {
    // A folder goes to the trash when the second argument is false, and is deleted for good when
    // it is true.
    if (!remove(lua::checkPath(L, 1), lua::toBoolean(L, 2) == false)) lua::raise(L, "Unable to delete file.");
    return 0;
}

// A folder that is already there is a success, so scripts can call this without asking first.
int mkdir_L(lua_State* L) {
    const std::string path(lua::checkPath(L, 1));
    const KSPathKind kind = KSPathUtils_pathKind(path);
    if (kind == KSPathKind::file)
        lua::raise(L, "Unable to create directory " + path + ". File exists at this location");
    if (kind == KSPathKind::none && !makeFolderWithParents(path)) lua::raise(L, "Failed to create directory: " + path);
    return 0;
}

int ensureFileNameIsUnique_L(lua_State* L) {
    const std::string path = QFFileUtilsWin_makeUniquePath(lua::checkPath(L, 1));
    // An empty path is the sign that no unique name was found.
    if (path.empty()) lua::raise(L, kNoUniquePath);
    return lua::results(L, path);
}

// The returned path may differ from the one asked for, so scripts have to go on with the result. A
// third argument of true raises an error, as the worker refuses hard links.
int copyToUniquelyNamedFile_L(lua_State* L) {
    const std::string source = HxLua_checkString(L, 1);
    const std::string destination = HxLua_checkString(L, 2);
    const bool hardLink = HxLua_optBoolean(L, 3, false);
    return pushPathWritten(L, QFFileUtilsWin_copyToUniquelyNamedFile(source, destination, hardLink), kUnableToCopy);
}

int moveToUniquelyNamedFile_L(lua_State* L) {
    const std::string source = HxLua_checkString(L, 1);
    const std::string destination = HxLua_checkString(L, 2);
    return pushPathWritten(L, QFFileUtilsWin_moveToUniquelyNamedFile(source, destination), kUnableToMove);
}

// Text files have CR LF line ends on disk, on every system.

int getFileContents_L(lua_State* L) {
    // A file that cannot be read gives an empty string, not an error, so a script cannot tell it
    // from an empty file. A "\n" without "\r" stays as it is.
    return lua::results(L, replaceAll(platform::readFile(lua::checkPath(L, 1)).valueOr(""), "\r\n", "\n"));
}

int saveToFile_L(lua_State* L) {
    const std::string_view path = lua::checkPath(L, 1);
    // Each "\n" gains a "\r", even after an existing one: "a\r\n" is stored as "a\r\r\n", and
    // `getFileContents` turns that back into "a\r\n". What was saved is thus read back unchanged.
    const std::string text = replaceAll(lua::checkStringOrNumber(L, 2), "\n", "\r\n");
    if (const auto error = platform::saveFile(path, text)) lua::raise(L, cannotSaveText(path, error));
    return 0;
}

// The strings are the names that scripts call, so renaming one breaks them. The list ends at its
// empty row, and new functions go before it.
constexpr luaL_Reg kFunctions[] = {
    {"exists", lua::entry<exists_L>},
    {"empty", lua::entry<empty_L>},
    {"copy", lua::entry<copy_L>},
    {"move", lua::entry<move_L>},
    {"delete", lua::entry<delete_L>},
    {"mkdir", lua::entry<mkdir_L>},
    {"ensureFileNameIsUnique", lua::entry<ensureFileNameIsUnique_L>},
    {"copyToUniquelyNamedFile", lua::entry<copyToUniquelyNamedFile_L>},
    {"moveToUniquelyNamedFile", lua::entry<moveToUniquelyNamedFile_L>},
    {"fileAttributes", lua::entry<fileAttributes_L>},
    {"setFileAttributes", lua::entry<setFileAttributes_L>},
    {"fileSystemAttributes", lua::entry<fileSystemAttributes_L>},
    {"calculatePathSize", lua::entry<calculatePathSize_L>},
    {"getVolumeNameFromGuid", lua::entry<getVolumeNameFromGuid_L>},
    {"getVolumeMountPointFromGuid", lua::entry<getVolumeMountPointFromGuid_L>},
    {"getVolumeGuidForMountPoint", lua::entry<getVolumeGuidForMountPoint_L>},
    {"isCDROM", lua::entry<isCDROM_L>},
    {"getFileContents", lua::entry<getFileContents_L>},
    {"saveToFile", lua::entry<saveToFile_L>},
    {},
};

}  // namespace

int openQFFileUtilsImp_L(lua_State* L) {
    return lua::pushModule(L, kFunctions);
}

}  // namespace qf
