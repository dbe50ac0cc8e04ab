#pragma once

#include <hx/base.h>

namespace qf {

/// The native Lua modules of the namespace "QFCore", ended by a NULL name.
extern const luaL_Reg kCoreModules[];

}  // namespace qf
