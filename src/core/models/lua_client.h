#pragma once

#include "quendal/export.h"

namespace qf {

/// `QFModels`: models whose client is Lua code on a message processor.
int luaopen_QFModels(lua_State* L);

}  // namespace qf
