#pragma once

#include "quendal/lua_test.h"

namespace qf::luatest {

/// Lua's status for a C++ exception that was not one of its own errors. It leaves no message.
constexpr int kForeignExceptionStatus = -1;
constexpr const char* kForeignExceptionText = "Uncaught C++ exception while calling Lua code.";

/// Makes the file's table this universe's test spec, or records why there is none. Null stands for a file without
/// tests.
void loadTestFile(lua_State* L, const char* path);

int luaopen_QFLuaTestLoader_imp(lua_State* L);

}  // namespace qf::luatest
