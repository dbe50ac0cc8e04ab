// The Lua class `QFSQLiteStatement`.

#pragma once

#include "quendal/sqlite.h"
#include "sqlite/database.h"

namespace qf::sqlite {

/// Pushes a statement object, which keeps the database object at `ownerIndex` from being collected.
void pushStatement(lua_State* L, Ref<Database> owner, int ownerIndex, StatementHandle handle,
                   std::vector<std::string> attaching);

/// `QFSQLite_processQuery` with `onRow(sqlite3_stmt*)` as the callback.
template <class OnRow>
bool forEachRow(lua_State* L, int index, OnRow onRow) {
    const auto callback = [](sqlite3_stmt* row, void* user) { (*static_cast<OnRow*>(user))(row); };
    return QFSQLite_processQuery(L, index, callback, &onRow) != 0;
}

}  // namespace qf::sqlite
