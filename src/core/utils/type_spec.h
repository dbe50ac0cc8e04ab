// Type specs such as "?number|callable", as QFArgumentsImp matches them. Matching allocates nothing.

#pragma once

#include "core/lua/binding/values.h"

namespace qf {

/// The registered checkers by name: the first upvalue of a matching function.
constexpr int kCheckers = lua_upvalueindex(1);

/// Pushes a module of functions that may call `matchesTypeSpec`. They share a new, empty table of checkers.
int pushMatchingModule(lua_State* L, const luaL_Reg* functions);

/// Both indices are absolute, and the spec is a string.
bool matchesTypeSpec(lua_State* L, int value, int spec);

}  // namespace qf
