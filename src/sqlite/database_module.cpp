/*
 * Offers `Database` to Lua as objects of the class `QFSQLiteDatabaseImp`. A call from Lua goes
 * through `method`, which takes a reference to the database, to a function that checks the
 * arguments and the state and then passes the work on. An object is made from a path, or from the
 * transitable that `createTransitableRefAndClose` of another object gave. Statements made by
 * `prepare` get a reference of their own, so a database can outlive its Lua object.
 */
#include "sqlite/database_module.h"

#include <algorithm>
#include <climits>

#include "base/ascii.h"
#include "sqlite/cache_waits.h"
#include "sqlite/shared_cache.h"
#include "sqlite/statement_class.h"
#include "sqlite/transitable.h"

namespace qf::sqlite {
namespace {

constexpr int64_t kSmallestChunk = 4 * 1024;
constexpr int64_t kLargestChunk = 5 * 1024 * 1024;
constexpr int64_t kDefaultProgressInterval = 64;

/// Empty only after its collection.
struct DatabaseObject {
    Ref<Database> database;
};

// Makes a separate entry for each function it is given. The reference held during the call keeps
// the database alive even if the Lua object is emptied meanwhile.
template <int (*function)(Database&, lua_State*)>
int method(void* payload, lua_State* L) {
    const Ref<Database> database = static_cast<DatabaseObject*>(payload)->database;
    if (!database) HxLua_throwProgramError(L, kDatabaseClosed);
    return function(*database, L);
}

int collect(DatabaseObject& self, lua_State* L) {
    // Moving the reference out makes a second collection do nothing and a later method call raise.
    // If statements still refer to the database, it lives on after this.
    const Ref<Database> database = std::move(self.database);
    if (!database) return 0;
    if (database->connection()) {
        HxLua_dprintf(L, "QFSQLiteDatabaseImp was scheduled for GC before it was properly closed: %s\n",
                      database->path().c_str());
    }
    // A finalizer must not raise.
    (void)lua::protect(L, [&] { database->closeWhenCollected(L); });
    return 0;
}

int toString(Database& self, lua_State* L) {
    return lua::results(L, "QFSQLiteDatabaseImp( \"" + self.path() + (self.connection() ? "\" )" : "\" CLOSED )"));
}

void checkCanClose(const Database& self, lua_State* L) {
    lua::assertThat(L, lua_gettop(L) == 1, "lua_gettop( L ) == 1");
    if (!self.connection()) HxLua_errorText(L, "Database \"%s\" has already been closed.", self.path().c_str());
}

int close(Database& self, lua_State* L) {
    checkCanClose(self, L);
    self.close(L);
    return 0;
}

int createTransitableRefAndClose(Database& self, lua_State* L) {
    checkCanClose(self, L);
    // Pushed before the hand-over, since making the object may raise, and a connection already
    // taken out would then have no Lua object to hold it.
    Transitable& transitable = kTransitableClass.push(L);
    transitable.connection = self.handOver(L);
    return 1;
}

int path(Database& self, lua_State* L) {
    return lua::results(L, self.path());
}

const char* checkSql(lua_State* L) {
    lua::assertThat(L, lua_gettop(L) == 2, "lua_gettop( L ) == 2");
    return HxLua_checkString(L, 2);
}

/// Runs the statements of `sql` one after the other, as `sqlite3_exec` does, and gives the first failure. Each accounts
/// for the files that it may wait for when it starts, since an `ATTACH` before it may have added one.
int execute(lua_State* L, sqlite3* connection, const char* sql) {
    // A statement is compiled only after the one before it has run: in `CREATE TABLE t(a); INSERT
    // INTO t VALUES(1);` the second needs the table that the first makes.
    while (*sql) {
        sqlite3_stmt* prepared = nullptr;
        const char* rest = nullptr;
        std::vector<std::string> attaching;
        int code = [&] {
            const CacheUse use(L, connection);
            return prepareStatement(connection, sql, &prepared, &rest, attaching);
        }();
        // What the earlier statements did stays done, as nothing here rolls it back.
        if (code != SQLITE_OK) return code;
        sql = rest;
        // Else it was white space or a comment.
        if (!prepared) continue;
        StatementHandle statement(prepared);
        {
            const CacheUse use(L, connection, nullptr, attaching);
            // Rows are stepped over and dropped; only the final code matters.
            while ((code = sqlite3_step(prepared)) == SQLITE_ROW) {
            }
        }
        // Gives the failure of the step, if any.
        if ((code = sqlite3_finalize(statement.release())) != SQLITE_OK) return code;
    }
    return SQLITE_OK;
}

int exec(Database& self, lua_State* L) {
    const char* sql = checkSql(L);
    // Checked as a write whatever the text says, since the SQL is not examined for its effect.
    self.checkMayRun(L, Database::Effect::mayWrite);
    if (const int code = execute(L, self.checkConnection(L), sql)) self.reportError(L, code, sql);
    return 0;
}

int prepare(Database& self, lua_State* L) {
    const char* sql = checkSql(L);
    self.checkMayRun(L, Database::Effect::mayWrite);
    sqlite3_stmt* prepared = nullptr;
    const char* tail = nullptr;
    std::vector<std::string> attaching;
    const int code = [&] {
        const CacheUse use(L, self.checkConnection(L));
        return prepareStatement(self.connection(), sql, &prepared, &tail, attaching);
    }();
    StatementHandle statement(prepared);
    if (code != SQLITE_OK) {
        self.reportError(L, code, sql);
        return 0;
    }
    // Empty text or a lone comment compiles without an error but gives no statement, so it is
    // refused here.
    lua::assertThat(L, statement != nullptr, "stmt");
    // White space may follow the statement, but nothing else: `SELECT 1; ` passes, while `SELECT
    // 1; SELECT 2` is refused, and so is `SELECT 1; -- x`.
    if (!ascii::trim(tail).empty()) {
        HxLua_errorText(L, "Database \"%s\": multiple statements in one call to prepare\n\tStatement: %s\n\t Tail: %s",
                        self.path().c_str(), sql, tail);
    }
    pushStatement(L, Ref(&self), 1, std::move(statement), std::move(attaching));
    return 1;
}

int registerCustomStringOrder(Database& self, lua_State* L) {
    lua::assertThat(L, lua_gettop(L) == 2, "lua_gettop( L ) == 2");
    std::vector<std::string> values;
    // The number of values read so far gives the next index, so a list of two reads items 1 and 2.
    // The whole list is read before `setListOrder`, so a bad item leaves the present order as it
    // was.
    for (const size_t count = lua_objlen(L, 2); values.size() < count; lua_pop(L, 1)) {
        const size_t item = values.size() + 1;
        lua::push(L, item);
        lua_gettable(L, 2);
        // A number counts as its text.
        if (!lua_isstring(L, -1))
            lua::raiseItemError(L, 2, "item " + std::to_string(item), lua::typeProblem(L, -1, "string"));
        values.emplace_back(lua::checkStringOrNumber(L, -1));
    }
    self.setListOrder(L, ListOrder(std::move(values)));
    return 0;
}

int installErrorHandlers(Database& self, lua_State* L) {
    if (!lua_istable(L, 2))
        lua::raise(L, "QFSQLiteDatabaseImp installErrorHandlers requires a table of error handlers");
    return lua::results(L, self.errorHandlers().installTable(L, 2));
}

int setFatalErrorHook(Database& self, lua_State* L) {
    if (!lua_isfunction(L, 2)) lua::raise(L, "QFSQLiteDatabaseImp setFatalErrorHook requires a lua function");
    return lua::results(L, self.errorHandlers().setFatalHook(L, 2));
}

Ref<Hook> checkHook(const Database& self, lua_State* L) {
    self.checkConnection(L);
    // An explicit nil removes the hook. A missing argument is refused, because Lua does not count
    // it as nil.
    lua::assertThat(L, lua_isfunction(L, 2) || lua_isnil(L, 2), "lua_isfunction( L, 2 ) || lua_isnil( L, 2 )");
    return lua_isnil(L, 2) ? nullptr : makeRef<Hook>(L, 2);
}

int setProgressCallback(Database& self, lua_State* L) {
    Ref<Hook> hook = checkHook(self, L);
    const int64_t interval = hook ? HxLua_optInteger(L, 3, kDefaultProgressInterval) : 0;
    // SQLite takes an int and treats 0 as no callback: 3,000,000,000 becomes 2,147,483,647, and -5
    // becomes 0, which turns the calls off.
    self.setProgressHook(L, std::move(hook), static_cast<int>(std::clamp<int64_t>(interval, 0, INT_MAX)));
    return 0;
}

int setCommitHook(Database& self, lua_State* L) {
    self.setCommitHook(L, checkHook(self, L));
    return 0;
}

int getAffectedRowCount(Database& self, lua_State* L) {
    return lua::results(L, sqlite3_changes(self.checkConnection(L)));
}

int getLastInsertRowID(Database& self, lua_State* L) {
    return lua::results(L, sqlite3_last_insert_rowid(self.checkConnection(L)));
}

int getAutoCommit(Database& self, lua_State* L) {
    // True outside a transaction, false between BEGIN and its COMMIT or ROLLBACK.
    return lua::results(L, sqlite3_get_autocommit(self.checkConnection(L)) != 0);
}

int setChunkSize(Database& self, lua_State* L) {
    sqlite3* connection = self.checkConnection(L);
    self.checkNotCommitting(L);
    lua::assertThat(L, lua_gettop(L) == 2, "numParams == 1");
    const int64_t given = HxLua_checkInteger(L, 2);
    if (given < kSmallestChunk || given > kLargestChunk)
        HxLua_throwProgramError(L, "Chunk size should be between 4K and 5mb");
    // SQLite reads the size through a pointer to int. After the range check the value is at most
    // 5,242,880, so the cast loses nothing.
    int bytes = static_cast<int>(given);
    const CacheUse use(L, connection);
    if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_CHUNK_SIZE, &bytes) != SQLITE_OK) {
        HxLua_throwProgramError(L, "setChunkSize failed in SQLite codebase");
    }
    return 0;
}

int setChangeCounter(Database& self, lua_State* L) {
    self.checkConnection(L);
    // Zero stands for not yet set, so setting 0 leaves the counter open to another call.
    if (self.changeCounter() != 0) HxLua_throwProgramError(L, "changeCounter has been set already");
    self.changeCounter() = HxLua_checkInteger(L, 2);
    return 0;
}

int getChangeCounter(Database& self, lua_State* L) {
    return lua::results(L, self.changeCounter().load());
}

int onlineBackup(Database& self, lua_State* L) {
    self.checkConnection(L);
    // Raises for a closed destination, and then holds it for the whole backup, whatever the
    // progress function does.
    const Ref destination(&checkOpenDatabase(L, 2));
    self.backUpTo(L, *destination, 3);
    return 0;
}

// Declared ahead because `kClass` needs the constructor, which itself pushes objects of `kClass`.
int makeDatabase_L(lua_State* L);

// `__gc` goes through `lua::method` instead of `method`: it has to empty the object itself, and
// must not raise when that is already empty.
const lua::Method kMethods[] = {
    {"__gc", lua::method<collect>},
    {"__tostring", method<toString>},
    {"close", method<close>},
    {"createTransitableRefAndClose", method<createTransitableRefAndClose>},
    {"path", method<path>},
    {"exec", method<exec>},
    {"prepare", method<prepare>},
    {"registerCustomStringOrder", method<registerCustomStringOrder>},
    {"installErrorHandlers", method<installErrorHandlers>},
    {"setFatalErrorHook", method<setFatalErrorHook>},
    {"setProgressCallback", method<setProgressCallback>},
    {"setCommitHook", method<setCommitHook>},
    {"getAffectedRowCount", method<getAffectedRowCount>},
    {"getLastInsertRowID", method<getLastInsertRowID>},
    {"getAutoCommit", method<getAutoCommit>},
    {"setChunkSize", method<setChunkSize>},
    {"setChangeCounter", method<setChangeCounter>},
    {"getChangeCounter", method<getChangeCounter>},
    {"onlineBackup", method<onlineBackup>},
    {},
};
const lua::Class<DatabaseObject> kClass({.name = "QFSQLiteDatabaseImp",
                                         .constructor = lua::constructor<makeDatabase_L>,
                                         .methods = kMethods});

Database& pushDatabase(lua_State* L, std::string path) {
    // The Lua object owns the database before a connection is opened or adopted, so after a raise
    // the collector can still clean up.
    return *kClass.push(L, makeRef<Database>(std::move(path))).database;
}

int makeDatabase_L(lua_State* L) {
    lua::assertThat(L, lua_gettop(L) == 2, "numParams == 1");
    const char* path = HxLua_toStringNoConvert(L, 2);
    Transitable* transitable = kTransitableClass.to(L, 2);
    if (!path && !transitable) {
        lua::raise(L, "QFSQLiteDatabaseImp requires a string or QFTransitableSQLiteDatabase to initialize correctly");
    }
    // Affects just the connections opened afterwards, so it has to come before `open`. The setting
    // holds for the whole process.
    sqlite3_enable_shared_cache(true);
    if (path) {
        pushDatabase(L, path).open(L);
        return 1;
    }
    // Leaves the transitable empty, so a second attempt to use it ends in the error below.
    ConnectionHandle connection = std::move(transitable->connection);
    if (!connection) {
        lua::raise(L,
                   "QFTransitableSQLiteDatabase instance cannot be used to initialize QFSQLiteDatabaseImp, "
                   "it's already closed.");
    }
    Database& database = pushDatabase(L, pathOf(connection.get()));
    database.adopt(L, std::move(connection));
    return 1;
}

int releaseMemory_L(lua_State* L) {
    // Nothing is released; the answer is a fixed 0.
    return lua::results(L, 0);
}

const luaL_Reg kFunctions[] = {{"releaseMemory", lua::entry<releaseMemory_L>}, {}};

Database& checkOpen(lua_State* L, const DatabaseObject& object) {
    if (!object.database || !object.database->connection()) HxLua_throwProgramError(L, kNoConnection);
    return *object.database;
}

}  // namespace

Database& checkOpenDatabase(lua_State* L, int index) {
    return checkOpen(L, kClass.check(L, index));
}

Database* toOpenDatabase(lua_State* L, int index) {
    const DatabaseObject* object = kClass.to(L, index);
    // Null means that the value is no database object; one that is closed, handed over or
    // collected raises instead.
    return object ? &checkOpen(L, *object) : nullptr;
}

int luaopen_QFSQLiteDatabaseImp(lua_State* L) {
    lua::pushModule(L, kFunctions);
    kClass.pushConstructor(L);
    lua_setfield(L, -2, "makeDatabase");
    return 1;
}

}  // namespace qf::sqlite
