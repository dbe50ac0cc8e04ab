// Whole JSON files, with failures raised as Lua errors.

#pragma once

#include <string>
#include <string_view>

struct lua_State;

namespace qf::json {

std::string loadFile(lua_State* L, const char* path);

/// A failure leaves an existing file as it was.
void saveFile(lua_State* L, const char* path, std::string_view text);

}  // namespace qf::json
