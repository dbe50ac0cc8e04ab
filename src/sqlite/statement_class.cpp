/*
 * Exposes a prepared SQLite statement to Lua as an object whose methods bind values, fetch rows
 * one at a time or gather them into tables. The row methods hand Statement::read a callback that
 * runs once per row and copies the columns onto the Lua stack through pushColumn. A script binds
 * first and then reads. The runToCompletion, gatherArray and gatherArrayOfArray paths reset the
 * statement and clear its bindings afterwards, so a script binds again before the next run.
 * QFSQLite_processQuery gives native code the same row loop with its own callback.
 */
#include "sqlite/statement_class.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/lua/binding/object.h"
#include "sqlite/statement.h"
#include "sqlite/values.h"

namespace qf::sqlite {
namespace {

using Rows = Statement::Rows;

constexpr int kSelf = 1;
constexpr int kSpareStackSlots = 10;
// Twenty rows still come back as twenty results; the twenty-first raises.
constexpr int kMostRowsAsResults = 20;

// Leaves one table on the stack, keyed by column name. A NULL column leaves its key absent, and of
// two columns with the same name the later one wins.
void pushRowTable(Statement& self, lua_State* L) {
    const int columns = sqlite3_column_count(self.get());
    self.pushColumnNames(L, kSelf);
    lua_createtable(L, 0, columns);
    for (int column = 0; column < columns; ++column) {
        // The names array lies just under the row table here. Once the key and the value are
        // pushed, the row table is at -3.
        lua_rawgeti(L, -2, column + 1);
        pushColumn(L, self.get(), column);
        lua_rawset(L, -3);
    }
    lua_remove(L, -2);
}

// The nil pushed first is the result when there is no row. Otherwise the row table lands above it,
// and the single result is taken from the top.
int step(Statement& self, lua_State* L) {
    self.checkLive(L);
    lua_pushnil(L);
    self.read(L, Rows::next, [&] { pushRowTable(self, L); });
    return 1;
}

int stepValues(Statement& self, lua_State* L) {
    sqlite3_stmt* statement = self.checkLive(L);
    int columns = 0;
    self.read(L, Rows::next, [&] {
        // The count is taken inside the callback, so without a row it stays 0 and the script gets
        // no results at all.
        columns = sqlite3_column_count(statement);
        luaL_checkstack(L, columns + kSpareStackSlots, "[ QFSQLiteStatement_stepValuesInternal ]");
        for (int column = 0; column < columns; ++column) pushColumn(L, statement, column);
    });
    return columns;
}

int runToCompletion(Statement& self, lua_State* L) {
    self.checkLive(L);
    int rows = 0;
    self.read(L, Rows::all, [&] {
        if (++rows > kMostRowsAsResults) {
            lua::raise(L, "QFSQLiteStatement::runToCompletion: too many rows - use step() instead");
        }
        // Each row table stays on the stack as a result, so room has to be secured again for every
        // row.
        luaL_checkstack(L, kSpareStackSlots, "[ QFSQLiteStatement:runToCompletion ]");
        pushRowTable(self, L);
    });
    // The row tables hold copies of the column values, so resetting the statement does not disturb
    // them.
    self.resetAndClearBindings(L);
    return rows;
}

// Takes the first column of each row. NULL rows are counted too and leave holes: 5, NULL, 7 gives
// entries at 1 and 3 and nothing at 2.
int gatherArray(Statement& self, lua_State* L) {
    sqlite3_stmt* statement = self.checkLive(L);
    lua_newtable(L);
    int rows = 0;
    self.read(L, Rows::all, [&] {
        pushColumn(L, statement, 0);
        lua_rawseti(L, -2, ++rows);
    });
    self.resetAndClearBindings(L);
    return 1;
}

int gatherArrayOfArray(Statement& self, lua_State* L) {
    sqlite3_stmt* statement = self.checkLive(L);
    lua_newtable(L);
    int rows = 0;
    self.read(L, Rows::all, [&] {
        const int columns = sqlite3_column_count(statement);
        lua_createtable(L, columns, 0);
        for (int column = 0; column < columns; ++column) {
            pushColumn(L, statement, column);
            lua_rawseti(L, -2, column + 1);
        }
        lua_rawseti(L, -2, ++rows);
    });
    self.resetAndClearBindings(L);
    return 1;
}

/// Gives their count.
int pushEachColumnName(Statement& self, lua_State* L) {
    const int columns = sqlite3_column_count(self.get());
    luaL_checkstack(L, columns + kSpareStackSlots, "[ QFSQLiteStatement_gatherArrayOfTablesInternal ]");
    self.pushColumnNames(L, kSelf);
    // An absolute index, because each name pushed in the loop would shift a relative one.
    const int names = lua_gettop(L);
    for (int column = 0; column < columns; ++column) lua_rawgeti(L, names, column + 1);
    // Taking the array out moves the names down one slot, so the first name ends up where the
    // array was.
    lua_remove(L, names);
    return columns;
}

int gatherArrayOfTables(Statement& self, lua_State* L) {
    sqlite3_stmt* statement = self.checkLive(L);
    lua_newtable(L);
    const int array = lua_gettop(L);
    int rows = 0;
    int columns = 0;
    self.read(L, Rows::all, [&] {
        // The names are pushed at the first row and stay on the stack as keys for the later ones.
        // With the array at index 2 and three columns, they occupy 3 to 5.
        if (rows == 0) columns = pushEachColumnName(self, L);
        lua_createtable(L, 0, columns);
        for (int column = 0; column < columns; ++column) {
            lua_pushvalue(L, array + 1 + column);
            pushColumn(L, statement, column);
            lua_rawset(L, -3);
        }
        lua_rawseti(L, array, ++rows);
    });
    // Drops the column names, so that the array and the row count are the two results. An empty
    // query gives an empty table and 0.
    lua_settop(L, array);
    lua::push(L, rows);
    return 2;
}

// The first column becomes the key and the second the value. A later row with the same key
// replaces the earlier one, or removes it if its value is NULL.
int gatherMap(Statement& self, lua_State* L) {
    sqlite3_stmt* statement = self.checkLive(L);
    lua_newtable(L);
    self.read(L, Rows::all, [&] {
        const int keyType = sqlite3_column_type(statement, 0);
        // Lua refuses nil as a key, and a blob would become a new object, which a lookup with
        // equal bytes could not find.
        if (keyType == SQLITE_NULL || keyType == SQLITE_BLOB) return;
        pushColumn(L, statement, 0);
        pushColumn(L, statement, 1);
        lua_rawset(L, -3);
    });
    return 1;
}

int gatherSet(Statement& self, lua_State* L) {
    sqlite3_stmt* statement = self.checkLive(L);
    lua_newtable(L);
    self.read(L, Rows::all, [&] {
        pushColumn(L, statement, 0);
        lua::push(L, true);
        lua_rawset(L, -3);
    });
    return 1;
}

/// The search ends at the first parameter without a name.
int parameterNamed(const Statement& self, lua_State* L, const char* wanted) {
    // SQLite numbers parameters from 1 and includes the prefix in their names, so ":id" matches a
    // placeholder written that way but "id" does not.
    for (int parameter = 1; const char* name = sqlite3_bind_parameter_name(self.get(), parameter); ++parameter) {
        if (std::strcmp(name, wanted) == 0) return parameter;
    }
    HxLua_errorText(L, "QFSQLiteStatement:bind: no such placeholder \"%s\"", wanted);
}

int checkParameter(const Statement& self, lua_State* L, int index) {
    if (const char* name = HxLua_toStringNoConvert(L, index)) return parameterNamed(self, L, name);
    const int64_t parameter = HxLua_checkInteger(L, index);
    lua::assertThat(L, parameter > 0, "whichWildcard > 0");
    // A plain cast could wrap a huge position onto a real parameter, as 4294967297 would become 1.
    // Capped at INT_MAX, it is left to SQLite to reject.
    return static_cast<int>(std::min<int64_t>(parameter, INT_MAX));
}

int bind(Statement& self, lua_State* L) {
    lua::assertThat(L, lua_gettop(L) == 2 || lua_gettop(L) == 3, "lua_gettop( L ) == 2 || lua_gettop( L ) == 3");
    self.checkMayRun(L);
    // With two values on the stack, index 3 is empty and bindValue binds NULL.
    const int parameter = checkParameter(self, L, 2);
    self.check(L, bindValue(L, 3, self.get(), parameter));
    return 0;
}

// Goes by the statement's parameter count, not by the arguments. With three placeholders and two
// values the third is bound to NULL, so no earlier value lingers there; surplus values are
// ignored.
int bindByPosition(Statement& self, lua_State* L) {
    self.checkMayRun(L);
    const int given = lua_gettop(L) - kSelf;
    const int wanted = sqlite3_bind_parameter_count(self.get());
    for (int parameter = 1; parameter <= wanted; ++parameter) {
        self.check(L, parameter <= given ? bindValue(L, kSelf + parameter, self.get(), parameter)
                                         : sqlite3_bind_null(self.get(), parameter));
    }
    return 0;
}

int reset(Statement& self, lua_State* L) {
    lua::assertThat(L, lua_gettop(L) == 1, "lua_gettop( L ) == 1");
    self.checkLive(L);
    self.checkMayEnd(L);
    self.resetAndClearBindings(L);
    return 0;
}

int finalize(Statement& self, lua_State* L) {
    lua::assertThat(L, lua_gettop(L) == 1, "lua_gettop( L ) == 1");
    self.checkMayEnd(L);
    HxDirectObject_predecrementCount(L, kSelf);
    self.finalize(L);
    return 0;
}

int collect(Statement& self, lua_State*) {
    self.collect();
    // Lua frees an object's memory without running C++ destructors, so what the statement still
    // holds is let go by assigning an empty one.
    self = Statement();
    return 0;
}

int toString(Statement& self, lua_State* L) {
    constexpr const char* kGone = "(finalized)";
    const bool live = self.get() != nullptr;
    lua_pushfstring(L, "QFSQLiteStatement( \"%s\" on database \"%s\" %s)", live ? sqlite3_sql(self.get()) : kGone,
                    live ? self.owner().path().c_str() : kGone, live ? "" : "FINALIZED ");
    return 1;
}

// Declared ahead because the definitions form a circle: getMethod reads kPlainFunctions, which
// needs kClass, which needs kMethods, which lists getMethod.
int getMethod(Statement&, lua_State* L);

const lua::Method kMethods[] = {
    {"__gc", lua::method<collect>},
    {"__tostring", lua::method<toString>},
    {"finalize", lua::method<finalize>},
    {"bind", lua::method<bind>},
    {"bindByPosition", lua::method<bindByPosition>},
    {"step", lua::method<step>},
    {"stepValues", lua::method<stepValues>},
    {"runToCompletion", lua::method<runToCompletion>},
    {"gatherArray", lua::method<gatherArray>},
    {"gatherArrayOfTables", lua::method<gatherArrayOfTables>},
    {"gatherMap", lua::method<gatherMap>},
    {"gatherArrayOfArray", lua::method<gatherArrayOfArray>},
    {"getMethod", lua::method<getMethod>},
    {"gatherSet", lua::method<gatherSet>},
    {"reset", lua::method<reset>},
    {},
};
const lua::Class<Statement> kClass({.name = "QFSQLiteStatement", .methods = kMethods});

// Such a function is called without a method lookup, so it checks by itself that its first
// argument is a statement.
template <int (*function)(Statement&, lua_State*)>
int plain_L(lua_State* L) {
    return function(kClass.check(L, kSelf), L);
}

const luaL_Reg kPlainFunctions[] = {
    {"gatherArrayOfArray", lua::entry<plain_L<gatherArrayOfArray>>},
    {"gatherArray", lua::entry<plain_L<gatherArray>>},
    {"runToCompletion", lua::entry<plain_L<runToCompletion>>},
    {"bindByPosition", lua::entry<plain_L<bindByPosition>>},
};

// The function handed out is not tied to this statement: it works on whichever one is passed as
// its first argument.
int getMethod(Statement&, lua_State* L) {
    for (const luaL_Reg& function : kPlainFunctions) {
        if (lua::toString(L, 2) != function.name) continue;
        lua_pushcfunction(L, function.func);
        return 1;
    }
    return lua::results(L, nullptr);
}

}  // namespace

void pushStatement(lua_State* L, Ref<Database> owner, int ownerIndex, StatementHandle handle,
                   std::vector<std::string> attaching) {
    kClass.push(L, std::move(owner), std::move(handle), std::move(attaching));
    lua_newtable(L);
    // Two values have been pushed since the call, so `ownerIndex` must be an absolute index; a
    // negative one would now name something else.
    lua_pushvalue(L, ownerIndex);
    lua_setfield(L, -2, "database");
    // The environment table refers to the database object, which therefore stays reachable as long
    // as the statement does.
    lua_setfenv(L, -2);
}

}  // namespace qf::sqlite

int QFSQLite_processQuery(lua_State* L, int index, QFSQLiteRowCallback rowCallback, void* user) {
    using qf::sqlite::Statement;
    Statement& statement = qf::sqlite::kClass.check(L, index);
    const bool complete = statement.read(L, Statement::Rows::all, [&] {
        if (rowCallback) rowCallback(statement.get(), user);
    });
    // The reset comes first in the expression so that it also happens when reading stopped early.
    // Success needs both.
    return statement.reset(L) && complete;
}
