/*
 * Checks how SQLite is set up for the process, and how a failed close reaches a handler written in
 * Lua. The first test leaves the engine shut down; the second calls no SQLite function itself and
 * hands the handlers a made-up failure.
 */
#include <gtest/gtest.h>

#include "quendal/sqlite.h"
#include "sqlite/error_handlers.h"
#include "sqlite/handles.h"
#include "support/lua_state.h"

namespace qf::sqlite {
namespace {

TEST(Engine, IsSetUpOnceWithTheLibrarysAllocator) {
    static int calls = 0;
    for (int attempt = 0; attempt < 2; ++attempt) QFSQLite_initialize([] { ++calls; });
    EXPECT_EQ(calls, 1);

    // The system's allocator would give more than was asked for.
    auto* block = static_cast<char*>(sqlite3_malloc(1));
    // Sizes are rounded up to a multiple of eight: 1 becomes 8, and 1,000,001 below becomes
    // 1,000,008.
    EXPECT_EQ(sqlite3_msize(block), 8U);
    block[0] = 'x';
    block = static_cast<char*>(sqlite3_realloc(block, 1'000'001));
    EXPECT_EQ(sqlite3_msize(block), 1'000'008U);
    EXPECT_EQ(block[0], 'x');
    sqlite3_free(block);

    sqlite3_mem_methods methods{};
    // SQLite accepts this configuration call only while it is shut down.
    ASSERT_EQ(sqlite3_shutdown(), SQLITE_OK);
    ASSERT_EQ(sqlite3_config(SQLITE_CONFIG_GETMALLOC, &methods), SQLITE_OK);
    EXPECT_EQ(methods.xSize(nullptr), 0);
}

// No call of SQLite's can be made to fail this way.
TEST(ErrorHandlers, HearOfAFailedCloseAndCannotRaise) {
    test::LuaState L;
    ErrorHandlers handlers;
    ASSERT_EQ(
        luaL_dostring(L, "return { handleCloseDBError = function(...) heard = table.concat({...}, '|'); error() end }"),
        0);
    handlers.installTable(L, -1);
    handlers.reportFailedClose(L, {SQLITE_MISUSE, "a.db", "misuse"});
    // Only the handlers' table is left: the error that the handler raises after noting its
    // arguments must not stay on the stack.
    EXPECT_EQ(lua_gettop(L), 1);
    lua_getglobal(L, "heard");
    EXPECT_EQ(lua::toString(L, -1), "a.db|21|misuse");
}

}  // namespace
}  // namespace qf::sqlite
