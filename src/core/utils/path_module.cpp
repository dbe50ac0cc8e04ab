// KSPathUtilsImp: path texts and standard folders.

#include "base/path_text.h"
#include "base/standard_folders.h"
#include "core/lua/binding/values.h"
#include "core/utils/modules.h"
#include "platform/file.h"
#include "quendal/paths.h"

namespace qf {
namespace {

int getStandardFilePath(lua_State* L) {
    const char* key = HxLua_checkString(L, 1);
    const AppData appData = HxLua_optBoolean(L, 2, true) ? AppData::local : AppData::roaming;
    return lua::results(L, standardFolder(key, appData).value_or(""));
}

int child(lua_State* L) {
    const std::string_view path = lua::checkPath(L, 1);
    return lua::results(L, childPath(path, lua::checkPath(L, 2)));
}

int parent_L(lua_State* L) {
    return lua::results(L, KSPathUtils_parentPath(lua::checkPath(L, 1)));
}

/// Names have no short form here, but callers count on a file being there afterwards.
int shortPath_L(lua_State* L) {
    const std::string_view path = lua::checkPath(L, 1);
    platform::saveFile(path, "", platform::IfExists::fail);
    return lua::results(L, path);
}

constexpr luaL_Reg kFunctions[] = {
    {"getStandardFilePath", getStandardFilePath_L},
    {"child", child_L},
    {"parent", lua::entry<parent_L>},
    {"leafName", leafName_L},
    {"shortPath", lua::entry<shortPath_L>},
    {},
};

}  // namespace

int openKSPathUtilsImp_L(lua_State* L) {
    return lua::pushModule(L, kFunctions);
}

}  // namespace qf

using namespace qf;

int getStandardFilePath_L(lua_State* L) {
    return lua::entry<getStandardFilePath>(L);
}

int child_L(lua_State* L) {
    return lua::entry<child>(L);
}

int leafName_L(lua_State* L) {
    return lua::results(L, KSPathUtils_leafName(lua::checkPath(L, 1)));
}
