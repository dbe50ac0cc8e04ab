// The openers of the native utility modules. Each pushes its module's table.

#pragma once

#include "quendal/export.h"

namespace qf {

int openKSArrayUtils_L(lua_State* L);
int openKSDataImp_L(lua_State* L);
int openKSDateImp_L(lua_State* L);
int openKSIdGeneratorImp_L(lua_State* L);
int openKSKeychainManager_L(lua_State* L);
int openKSPathUtilsImp_L(lua_State* L);
int openKSStringUtilsImp_L(lua_State* L);
int openKSTableUtilsImp_L(lua_State* L);
int openKSUserdataProxy_L(lua_State* L);
int openQFAppMemoryUsage_L(lua_State* L);
int openQFArgumentsImp_L(lua_State* L);
int openQFAsyncDigestImp_L(lua_State* L);
int openQFAsyncFileUtilsImp_L(lua_State* L);
int openQFDeviceInfoImp_L(lua_State* L);
int openQFDigestImpl_L(lua_State* L);
int openQFFileUtilsImp_L(lua_State* L);
int openQFFolderWalkerImp_L(lua_State* L);
int openQFInsomniaImp_L(lua_State* L);
int openQFLocalizationUtilsImp_L(lua_State* L);
int openQFPlatformInfoImp_L(lua_State* L);
int openQFQueueingImp_L(lua_State* L);
int openQFSortOrderStringsImp_L(lua_State* L);
int openQFTableArchivingImp_L(lua_State* L);
int openQFVarArgs_L(lua_State* L);

}  // namespace qf
