// The openers of the native utility modules. Each pushes its module's table.

#pragma once

#include "quendal/export.h"

namespace qf {

int openKSDataImp_L(lua_State* L);
int openKSKeychainManager_L(lua_State* L);
int openKSPathUtilsImp_L(lua_State* L);
int openKSStringUtilsImp_L(lua_State* L);
int openQFAppMemoryUsage_L(lua_State* L);
int openQFAsyncDigestImp_L(lua_State* L);
int openQFAsyncFileUtilsImp_L(lua_State* L);
int openQFDeviceInfoImp_L(lua_State* L);
int openQFDigestImpl_L(lua_State* L);
int openQFFileUtilsImp_L(lua_State* L);
int openQFFolderWalkerImp_L(lua_State* L);
int openQFInsomniaImp_L(lua_State* L);
int openQFLocalizationUtilsImp_L(lua_State* L);
int openQFPlatformInfoImp_L(lua_State* L);

}  // namespace qf
