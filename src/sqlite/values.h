// How values cross between SQLite and Lua.

#pragma once

#include <sqlite3.h>

#include "core/lua/binding/values.h"

namespace qf::sqlite {

/// Pushes a column of the current row: nil, a number, a string or a KSData. The caller holds the connection's mutex.
void pushColumn(lua_State* L, sqlite3_stmt* statement, int column);

/// Binds nil, a boolean, a number (always as REAL), a string or a KSData, and gives SQLite's result code. Raises for
/// any other value.
int bindValue(lua_State* L, int index, sqlite3_stmt* statement, int parameter);

}  // namespace qf::sqlite
