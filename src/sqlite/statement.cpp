#include "sqlite/statement.h"

#include "platform/system_path.h"
#include "sqlite/shared_cache.h"

namespace qf::sqlite {

sqlite3_stmt* Statement::checkLive(lua_State* L) const {
    if (handle_) return get();
    HxLua_dumpTraceback(L, "Attempt to use finalized statement at: ");
    lua::raise(L, "Statement has been finalized");
}

void Statement::checkMayRun(lua_State* L) const {
    if (!handle_) return;
    owner_->checkMayRun(L, sqlite3_stmt_readonly(get()) ? Database::Effect::reads : Database::Effect::mayWrite);
    // Its database may be closed, and the connection left to its statements.
    checkCacheIsFree(L, sqlite3_db_handle(get()));
}

void Statement::checkMayEnd(lua_State* L) const {
    if (!owner_) return;
    owner_->checkNotCommitting(L);
    if (!handle_) return;
    // After a hand-over, the connection is another thread's to look into, but its main file is still known by name.
    if (owner_->isHandedOver()) return checkFileIsFree(L, platform::toSystemPath(owner_->path()));
    checkCacheIsFree(L, sqlite3_db_handle(get()));
}

bool Statement::reset(lua_State* L) {
    return check(L, work(
                        L, [this] { return sqlite3_reset(get()); }, sqlite3_stmt_busy(get()) != 0));
}

void Statement::resetAndClearBindings(lua_State* L) {
    reset(L);
    if (handle_) check(L, sqlite3_clear_bindings(get()));
}

void Statement::finalize(lua_State* L) {
    checkIdle(L);
    if (!handle_) HxLua_errorText(L, "DB statement finalized twice!");
    const int code = [&] {
        const CacheUse use(L, sqlite3_stmt_busy(get()) ? sqlite3_db_handle(get()) : nullptr);
        return sqlite3_finalize(handle_.release());
    }();
    if (code) owner_->reportError(L, code, "finalize");
}

void Statement::report(lua_State* L, int code) {
    if (!owner_) checkLive(L);  // collected, and brought back by another finalizer
    if (code == SQLITE_INTERRUPT) sqlite3_reset(get());
    owner_->reportError(L, code, handle_ ? sqlite3_sql(get()) : "<finalized>");
}

void Statement::pushColumnNames(lua_State* L, int index) {
    lua_getfenv(L, index);
    const int version = sqlite3_stmt_status(get(), SQLITE_STMTSTATUS_REPREPARE, false);
    if (namesVersion_ == version) return;
    for (int column = 0; column < sqlite3_column_count(get()); ++column) {
        const char* name = sqlite3_column_name(get(), column);
        lua::assertThat(L, name != nullptr, "columnName");
        lua::push(L, name);
        lua_rawseti(L, -2, column + 1);
    }
    namesVersion_ = version;
}

}  // namespace qf::sqlite
