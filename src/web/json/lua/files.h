// Whole JSON files, with failures raised as Lua errors.

#pragma once

#include <string>
#include <string_view>

struct lua_State;

namespace qf::json {

std::string loadFile(lua_State* L, const char* path);

/// An existing file keeps its contents when its volume has no room for the new ones.
void saveFile(lua_State* L, const char* path, std::string_view text);

}  // namespace qf::json
