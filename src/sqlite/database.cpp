/*
 * Runs one SQLite connection on behalf of Lua, from opening or adoption to closing or hand-over.
 * SQLite calls back into Lua from its progress and commit hooks and between the steps of a backup;
 * counters in `active_` record this, and the checks made before SQL or closing raise when the
 * running callback forbids it. Calls that may wait for a shared cache are wrapped in a `CacheUse`,
 * mostly inside a small lambda, so that it has ended before an error is reported. `handOver`
 * empties one object, and `adopt` fills another with the same connection.
 */
#include "sqlite/database.h"

#include "platform/system_path.h"
#include "sqlite/put_off_ends.h"
#include "sqlite/shared_cache.h"

namespace qf::sqlite {
namespace {

constexpr int kBackupPagesPerStep = 50;

/// With the shared cache, a backup between two such connections would wait for itself for ever.
bool areOneDatabase(sqlite3* a, sqlite3* b) {
    return a == b || (!pathOf(a).empty() && pathOf(a) == pathOf(b));
}

bool hasRunningStatement(sqlite3* connection) {
    for (sqlite3_stmt* statement = nullptr; (statement = sqlite3_next_stmt(connection, statement));) {
        if (sqlite3_stmt_busy(statement)) return true;
    }
    return false;
}

/// Afterwards, finalizing them leaves the connection's error message alone, which another thread may be reading.
/// Running ones need nothing: SQLite refuses the connection's adoption until they have ended.
void resetIdleStatements(sqlite3* connection) {
    for (sqlite3_stmt* statement = nullptr; (statement = sqlite3_next_stmt(connection, statement));) {
        if (!sqlite3_stmt_busy(statement)) sqlite3_reset(statement);
    }
}

bool backupMayGoOn(lua_State* L, int progressIndex, sqlite3_backup* backup) {
    if (!lua_isfunction(L, progressIndex)) return true;
    const lua::StackGuard guard(L);
    const double pages = sqlite3_backup_pagecount(backup);
    lua_pushvalue(L, progressIndex);
    lua::push(L, (pages - sqlite3_backup_remaining(backup)) / pages);
    // An error in the function counts as a yes, so the copying goes on. A function that returns
    // nothing stops it, since the call pads its results with one nil.
    return lua_pcall(L, 1, 1, 0) != 0 || lua_toboolean(L, -1);
}

int copyPages(lua_State* L, sqlite3* source, sqlite3* destination, int progressIndex) {
    const Handle<sqlite3_backup, sqlite3_backup_finish> backup(
        sqlite3_backup_init(destination, "main", source, "main"));
    if (!backup) return sqlite3_errcode(destination);
    int code = SQLITE_OK;
    // The function is asked between steps, not after the last: 120 pages take steps of 50, 50 and
    // 20, and it gets about 0.42 and 0.83. A busy or locked database ends the loop as a failure,
    // with no retry.
    do {
        code = sqlite3_backup_step(backup.get(), kBackupPagesPerStep);
    } while (code == SQLITE_OK && backupMayGoOn(L, progressIndex, backup.get()));
    // When the function stops the copying, the code is still OK and no error is reported.
    // Finishing the incomplete backup then rolls the destination back.
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

}  // namespace

std::string pathOf(sqlite3* connection) {
    const char* name = sqlite3_db_filename(connection, "main");
    return name ? platform::fromSystemPath(name) : ":memory:";
}

void Database::open(lua_State* L) {
    const std::string systemPath = platform::toSystemPath(path_);
    checkFileIsFree(L, systemPath);
    sqlite3* opened = nullptr;
    const int code = [&] {
        const CacheUse use(L, systemPath);
        return sqlite3_open_v2(systemPath.c_str(), &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }();
    ConnectionHandle connection(opened);
    // `connection_` is still empty here, so the report carries the code and the path but no
    // message from SQLite.
    if (code != SQLITE_OK) return reportError(L, code, "open");
    // A connection adopted later comes from here, and keeps its guard.
    guardAttachments(connection.get());
    adopt(L, std::move(connection));
}

void Database::adopt(lua_State* L, ConnectionHandle connection) {
    // Stored before the functions are added, so that `reportError` can read the message from it
    // and a raise leaves it owned.
    connection_ = std::move(connection);
    if (const int code = addSqlFunctions(connection_.get(), changeCounter_)) reportError(L, code, "open");
}

Database::~Database() {
    if (!connection_) return;
    dropHooks();
    endConnection(std::move(connection_));
}

void Database::removeHooks(lua_State* L) {
    if (active_.any()) HxLua_throwProgramError(L, kInUseByCallback);
    checkCacheIsFree(L, connection());
    if (!connection_) return;
    dropHooks();
}

void Database::dropHooks() {
    // SQLite lets go of each callback before its hook is released, because `onProgress` and
    // `onCommit` use the hook without testing it for null.
    sqlite3_progress_handler(connection(), 0, nullptr, nullptr);
    progressHook_ = nullptr;
    sqlite3_commit_hook(connection(), nullptr, nullptr);
    commitHook_ = nullptr;
}

void Database::close(lua_State* L) {
    removeHooks(L);
    // Kept for the message, since `release` empties `connection_` even if closing fails. With
    // statements still unfinalized, SQLite puts off the real closing until the last of them is
    // finalized.
    sqlite3* connection = connection_.get();
    const int code = [&] {
        const CacheUse use(L, connection);
        return sqlite3_close_v2(connection_.release());
    }();
    if (code) {
        errorHandlers_.reportFailedClose(L, {code, path_, sqlite3_errmsg(connection)});
    }
    errorHandlers_.clear(L);
}

void Database::closeWhenCollected(lua_State* L) {
    if (active_.any()) return;
    if (!connection_) return errorHandlers_.clear(L);
    dropHooks();
    sqlite3* connection = connection_.get();
    const int code = [&] {
        const CacheUse use(nullptr, connection);
        // A refusal leaves `connection_` set, and that, not the code, is what sends the connection
        // to `endConnection` below.
        if (use.refused()) return SQLITE_OK;
        return sqlite3_close_v2(connection_.release());
    }();
    if (connection_) {
        endConnection(std::move(connection_));
    } else if (code) {
        errorHandlers_.reportFailedClose(L, {code, path_, sqlite3_errmsg(connection)});
    }
    errorHandlers_.clear(L);
}

ConnectionHandle Database::handOver(lua_State* L) {
    removeHooks(L);
    errorHandlers_.clear(L);
    resetIdleStatements(connection());
    handedOver_ = true;
    // The collation goes on reading the present order, on another thread.
    if (listOrder_) listOrder_ = std::make_shared<ListOrder>(*listOrder_);
    return std::move(connection_);
}

sqlite3* Database::checkConnection(lua_State* L) const {
    if (!connection_) HxLua_throwProgramError(L, kDatabaseClosed);
    return connection_.get();
}

void Database::checkMayRun(lua_State* L, Effect effect) const {
    if (handedOver_) HxLua_throwProgramError(L, kDatabaseClosed);
    checkNotCommitting(L);
    // A backup destination bars reads as well as writes, a progress callback only writes. Being
    // the source of a backup bars no SQL here, though it does keep the database from being closed.
    if (active_.backupDestination || (active_.progressCallback && effect == Effect::mayWrite)) {
        HxLua_throwProgramError(L, kInUseByCallback);
    }
}

void Database::checkNotCommitting(lua_State* L) const {
    if (active_.commitHook) HxLua_throwProgramError(L, kInUseByCallback);
    checkCacheIsFree(L, connection());
}

void Database::reportError(lua_State* L, int code, const char* sql) const {
    checkAttachWasFree(L, connection());
    // The text is copied under the lock, since SQLite may overwrite its buffer at the next call.
    // The lock has ended by the time the handlers run.
    std::optional<std::string> message;
    if (connection_) {
        // During an adoption, the previous owner's thread may be finalizing a statement.
        const auto lock = lockConnection(connection());
        message = sqlite3_errmsg(connection());
    }
    errorHandlers_.report(L, {code, path_, std::move(message), sql});
}

void Database::setProgressHook(lua_State* L, Ref<Hook> hook, int interval) {
    sqlite3_progress_handler(checkConnection(L), interval, hook ? onProgress : nullptr, this);
    progressHook_ = std::move(hook);
}

void Database::setCommitHook(lua_State* L, Ref<Hook> hook) {
    sqlite3_commit_hook(checkConnection(L), hook ? onCommit : nullptr, this);
    commitHook_ = std::move(hook);
}

int Database::onProgress(void* database) {
    auto& self = *static_cast<Database*>(database);
    const auto inUse = enter(self.active_.progressCallback);
    const CacheHold hold(self.connection());
    // Negated because a result other than 0 makes SQLite interrupt the running statement. From
    // `onCommit` it turns the commit into a rollback.
    return !self.progressHook_->consents(nullptr, [](lua_State* L) { return lua_toboolean(L, -1) != 0; });
}

int Database::onCommit(void* database) {
    auto& self = *static_cast<Database*>(database);
    const auto inUse = enter(self.active_.commitHook);
    const CacheHold hold(self.connection());
    return !self.commitHook_->consents(self.path_.c_str(), [](lua_State* L) { return lua::toBoolean(L, -1) != false; });
}

void Database::setListOrder(lua_State* L, ListOrder order) {
    checkNotCommitting(L);
    // The collation shares this object, so a later order is put in place without registering
    // again. The first one is kept only once its registration has succeeded, so a failed attempt
    // can be repeated.
    if (listOrder_) {
        *listOrder_ = std::move(order);
        return;
    }
    auto shared = std::make_shared<ListOrder>(std::move(order));
    if (const int code = addListCollation(checkConnection(L), shared)) return reportError(L, code, "open");
    listOrder_ = std::move(shared);
}

void Database::backUpTo(lua_State* L, Database& destination, int progressIndex) {
    // From the progress callback SQLite itself refuses a destination that is in use.
    checkMayRun(L, Effect::reads);
    destination.checkMayRun(L, Effect::reads);
    if (areOneDatabase(connection(), destination.connection())) return;
    // SQLite refuses only statements on the main file. But if the callback ended any other, if only by collecting it,
    // that would commit the half-made copy.
    if (lua_isfunction(L, progressIndex) && hasRunningStatement(destination.connection())) {
        return errorHandlers_.report(L, {SQLITE_ERROR, path_, "destination database is in use", "onlineBackup"});
    }
    const int code = [&] {
        // Also while the progress function runs, which is rather more than the steps need.
        const CacheUse use(L, connection(), destination.connection());
        // Counted so that the progress function can close neither database, nor run SQL on the
        // destination, while SQLite is still copying.
        const auto sourceInUse = enter(active_.backupSource);
        const auto destinationInUse = enter(destination.active_.backupDestination);
        return copyPages(L, connection(), destination.connection(), progressIndex);
    }();
    // SQLite leaves a backup's message with the destination.
    if (code != SQLITE_OK)
        errorHandlers_.report(L, {code, path_, sqlite3_errmsg(destination.connection()), "onlineBackup"});
}

}  // namespace qf::sqlite
