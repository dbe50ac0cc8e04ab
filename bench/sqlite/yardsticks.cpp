// The Lua module `SqliteYardsticks`: inserts from a plain C loop.

#include <lauxlib.h>
#include <sqlite3.h>

#include "quendal/export.h"

namespace {

/// (create, insert, count, name): the twin of `insertRows` in sqlite.lua.
int insertRows_L(lua_State* L) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    // The COMMIT at the end needs an open transaction, so the first argument has to begin one
    // besides creating the table.
    sqlite3_exec(db, luaL_checkstring(L, 1), nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, luaL_checkstring(L, 2), -1, &insert, nullptr);
    const int count = luaL_checkint(L, 3);
    const char* name = luaL_checkstring(L, 4);
    for (int row = 1; row <= count; ++row) {
        sqlite3_bind_double(insert, 1, row);
        // SQLITE_TRANSIENT makes SQLite copy the name for every row, so that cost is part of the
        // figure.
        sqlite3_bind_text(insert, 2, name, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 3, row % 5);
        sqlite3_bind_double(insert, 4, row / 7.0);
        if (sqlite3_step(insert) != SQLITE_DONE) luaL_error(L, "%s", sqlite3_errmsg(db));
        // A statement that has been stepped must be reset before it takes new bindings.
        sqlite3_reset(insert);
    }
    // `sqlite3_close` refuses a connection that still has statements.
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}

}  // namespace

QF_API int luaopen_SqliteYardsticks(lua_State* L) {
    lua_newtable(L);
    lua_pushcfunction(L, insertRows_L);
    lua_setfield(L, -2, "insertRows");
    return 1;
}
