// QFFileUtilsImp: volumes.

#include "core/lua/binding/values.h"
#include "core/utils/file_module.h"
#include "platform/volumes.h"

namespace qf {

int fileSystemAttributes_L(lua_State* L) {
    const std::string path(lua::checkPath(L, 1));
    const auto space = platform::volumeSpace(path);
    if (!space) lua::raise(L, "Cannot get file system info for " + path + " because " + space.error().message());
    lua_createtable(L, 0, 3);
    lua::setField(L, "fileSystemSize", space->total);
    lua::setField(L, "fileSystemFreeSize", space->free);
    lua::setField(L, "fileSystemNumber", space->available);
    return 1;
}

int getVolumeNameFromGuid_L(lua_State* L) {
    const char* name = HxLua_checkString(L, 1);
    auto volume = platform::volumeWithId(name);
    if (!volume) volume = platform::volumeMountedAt(name);
    return volume ? lua::results(L, volume->label) : lua::results(L, false);
}

int getVolumeMountPointFromGuid_L(lua_State* L) {
    auto volume = platform::volumeWithId(HxLua_checkString(L, 1));
    if (!volume) return lua::results(L, false);
    // Callers take the mount point of a remote volume for a drive's root, which ends with a separator.
    if (volume->isRemote && !volume->mountPoint.ends_with('/')) volume->mountPoint += '/';
    return lua::results(L, volume->mountPoint, volume->isRemote);
}

int getVolumeGuidForMountPoint_L(lua_State* L) {
    const auto volume = platform::volumeMountedAt(HxLua_checkString(L, 1));
    return volume ? lua::results(L, volume->id) : lua::results(L, false);
}

int isCDROM_L(lua_State* L) {
    return lua::results(L, platform::isOnOpticalDisc(HxLua_checkString(L, 1)));
}

}  // namespace qf
