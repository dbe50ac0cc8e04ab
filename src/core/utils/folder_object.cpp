/*
 * Describes the `QFFolder` class to the object binding and answers two questions about Lua
 * arguments: which collision option was given, and whether a value is such a folder. The class is
 * recognised by the address of its one descriptor, not by its name.
 */
#include "core/utils/folder_object.h"

#include "core/lua/binding/values.h"
#include "core/utils/file_workers.h"
#include "platform/file_transfer.h"
#include "quendal/files.h"

namespace qf {
namespace {

constexpr HxNamedInteger kCollisionOptionRows[] = {
    {"GenerateUniqueName", QFFolderWin_GenerateUniqueName},
    {"ReplaceExisting", QFFolderWin_ReplaceExisting},
    {"FailIfExists", QFFolderWin_FailIfExists},
    {"OpenIfExists", QFFolderWin_OpenIfExists},
    {},
};
constexpr HxNamedIntegerTable kCollisionOptions = {"QFFolderWin Collision Options", kCollisionOptionRows};

/// Takes two paths and no self.
int copyFile_L(lua_State* L) {
    // Replaces an existing destination without asking, unlike a `copy` without its third argument
    // in file_module.cpp.
    const std::string_view source = lua::checkPath(L, 1);
    if (platform::copyFile(source, lua::checkPath(L, 2), platform::IfExists::replace)) lua::raise(L, kUnableToCopy);
    return 0;
}

constexpr luaL_Reg kMethods[] = {{"copyFile", lua::entry<copyFile_L>}, {}};

}  // namespace

constinit const QFLuaRCObjectClass QFFolder = {"QFFolder", QFLuaRCObjectRetention_COM, kMethods};

}  // namespace qf

int QFFolderWin_optCollisionOption_L(lua_State* L, int index, int fallback) {
    return static_cast<int>(HxLua_optNamedInteger_noThrow(L, index, &qf::kCollisionOptions, fallback));
}

// `description` counts only when the first call succeeds, so the order of the two tests matters. A
// copy of the `QFFolder` descriptor would not compare equal.
bool QFFolderWin_isNativeFolder_L(lua_State* L, int index) {
    QFLuaRCObjectDesc description{};
    return qflrco_isTransitableRCObject(L, index, &description) && description.type == &qf::QFFolder;
}
