/*
 * Declares the function that opens the reachability module for Lua.
 */
#pragma once

#include "quendal/export.h"

namespace qf {

int openQFReachabilityImp_L(lua_State* L);

}  // namespace qf
