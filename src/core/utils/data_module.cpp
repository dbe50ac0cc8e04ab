// KSDataImp: making, mapping and saving KSData.

#include "core/lua/ks_data.h"
#include "core/utils/file_workers.h"
#include "core/utils/modules.h"

namespace qf {
namespace {

int isData_L(lua_State* L) {
    return lua::results(L, KSData_isData(L, 1));
}

int length_L(lua_State* L) {
    return lua::results(L, KSData_length(L, 1));
}

int memoryMappedContentsOfFile_L(lua_State* L) {
    const std::string path = HxLua_checkString(L, 1);
    if (!KSData_pushMemoryMappedContentsOfFileWithPathAtIndex(L, 1)) lua::raise(L, "Failed to map file at " + path);
    return 1;
}

// Shared by both save functions, which differ only in `naming`. Lua passes the data first and the
// destination second.
int save(lua_State* L, Naming naming) {
    const Ref<Data> data(lua::toData(L, 1));
    if (!data) lua::raise(L, "KSData_saveToUniquelyNamedFile: KSData Not received");
    const ClaimedName saved = saveBytes(data->bytes(), lua::checkPath(L, 2), naming);
    // Tested before `error`, because the message for a failed write needs a path to name.
    if (saved.path.empty()) lua::raise(L, "KSData_saveToUniquelyNamedFile: Invalid Destination path to save the file");
    if (saved.error) lua::raise(L, cannotSaveText(saved.path, saved.error));
    // Scripts get the path that saveBytes reports, not the argument they passed, so they should
    // use this result to find the file.
    return lua::results(L, saved.path);
}

int saveToUniquelyNamedFile_L(lua_State* L) {
    return save(L, Naming::firstFree);
}

int saveToFile_L(lua_State* L) {
    return save(L, Naming::asGiven);
}

// The empty last entry ends the list, since Lua walks a luaL_Reg array until it meets a null name.
// New functions go above it.
constexpr luaL_Reg kFunctions[] = {
    {"isData", lua::entry<isData_L>},
    {"length", lua::entry<length_L>},
    {"memoryMappedContentsOfFile", lua::entry<memoryMappedContentsOfFile_L>},
    {"saveToUniquelyNamedFile", lua::entry<saveToUniquelyNamedFile_L>},
    {"saveToFile", lua::entry<saveToFile_L>},
    {},
};

}  // namespace

int openKSDataImp_L(lua_State* L) {
    lua::pushModule(L, kFunctions);
    HxDirectObject_checkPushClassToLua(L, getKSData_imp_ClassDesc());
    // The class was pushed above the module table, which puts the table at -2. lua_setfield pops
    // the class, leaving the table on top as the one result.
    lua_setfield(L, -2, "make");
    return 1;
}

}  // namespace qf
