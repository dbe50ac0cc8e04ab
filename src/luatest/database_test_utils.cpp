/*
 * Gives Lua tests a function that runs a statement through `sqlite::forEachRow` and adds up every
 * column of its rows as integers.
 */
#include "luatest/database_test_utils.h"

#include "sqlite/statement_class.h"

namespace qf::luatest {
namespace {

int sampleEncoder_L(lua_State* L) {
    uint32_t sum = 0;  // unsigned, so that it wraps
    const bool succeeded = sqlite::forEachRow(L, 1, [&](sqlite3_stmt* row) {
        for (int column = 0; column < sqlite3_column_count(row); ++column) sum += sqlite3_column_int(row, column);
    });
    // A sum of 4294967295 comes back as -1. A failed run gives nil, not the partial sum.
    return succeeded ? lua::results(L, static_cast<int32_t>(sum)) : lua::results(L, nullptr);
}

const luaL_Reg kFunctions[] = {{"sampleEncoder", lua::entry<sampleEncoder_L>}, {}};

}  // namespace

int luaopen_QFSQLiteDatabaseTestUtils(lua_State* L) {
    return lua::pushModule(L, kFunctions);
}

}  // namespace qf::luatest
