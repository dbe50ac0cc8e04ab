// The openers of the JSON modules. docs/json.md is their reference.

#pragma once

struct lua_State;

namespace qf::json {

int openRapidJson_L(lua_State* L);
int openJsonValidator_L(lua_State* L);

}  // namespace qf::json
