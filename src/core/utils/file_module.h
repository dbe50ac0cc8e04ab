// The functions of QFFileUtilsImp that live outside file_module.cpp.

#pragma once

#include "quendal/export.h"

namespace qf {

int fileAttributes_L(lua_State* L);
int setFileAttributes_L(lua_State* L);
int calculatePathSize_L(lua_State* L);

int fileSystemAttributes_L(lua_State* L);
int getVolumeNameFromGuid_L(lua_State* L);
int getVolumeMountPointFromGuid_L(lua_State* L);
int getVolumeGuidForMountPoint_L(lua_State* L);
int isCDROM_L(lua_State* L);

}  // namespace qf
