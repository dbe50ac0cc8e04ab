// The openers of the native utility modules. Each pushes its module's table.

#pragma once

#include "quendal/export.h"

namespace qf {

int openKSDataImp_L(lua_State* L);
int openKSPathUtilsImp_L(lua_State* L);
int openKSStringUtilsImp_L(lua_State* L);
int openQFDigestImpl_L(lua_State* L);

}  // namespace qf
