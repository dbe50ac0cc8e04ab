#pragma once

#include "sqlite/database.h"

namespace qf::sqlite {

constexpr const char* kNoConnection = "expected sqlite3 object but the result was invalid.";

/// The database of the object at `index`. Raises for any other value, and with `kNoConnection` for a closed one.
Database& checkOpenDatabase(lua_State* L, int index);
/// The same, but null for any other value.
Database* toOpenDatabase(lua_State* L, int index);

int luaopen_QFSQLiteDatabaseImp(lua_State* L);

}  // namespace qf::sqlite
