#pragma once

#include "luatest/phase.h"
#include "quendal/lua_test.h"

namespace qf::luatest {

/// Pushes the object through which a test reports to `phase`. On failure it pushes a message and gives null.
QFLuaTestBridge* pushTestObject(lua_State* L, Phase& phase);

}  // namespace qf::luatest
