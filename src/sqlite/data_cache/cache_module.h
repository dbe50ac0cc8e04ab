/*
 * Declares the Lua entry point that loads the cache service module.
 */
#pragma once

#include "quendal/export.h"

namespace qf::sqlite {

int luaopen_KSDataCacheServiceImp(lua_State* L);

}  // namespace qf::sqlite
