#pragma once

#include "quendal/export.h"

namespace qf {

/// `KSLuaErrors`: the cancellation signal for Lua code.
int openLuaErrors_L(lua_State* L);

}  // namespace qf
