#include "sqlite/statement.h"

#include <optional>

#include "platform/system_path.h"
#include "sqlite/put_off_ends.h"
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

std::string Statement::handedOverFile() const {
    return owner_->isHandedOver() ? fullName(platform::toSystemPath(owner_->path())) : std::string();
}

bool Statement::closesConnection() const {
    if (owner_->connection() || owner_->isHandedOver()) return false;
    sqlite3* connection = sqlite3_db_handle(get());
    return sqlite3_next_stmt(connection, nullptr) == get() && !sqlite3_next_stmt(connection, get());
}

CacheUse Statement::useToEnd(lua_State* L, bool finalizing) const {
    if (owner_->isHandedOver()) {
        std::string file = handedOverFile();
        if (file.empty()) return CacheUse(L, nullptr);
        return CacheUse(L, std::vector{std::move(file)});
    }
    const bool takesCache = sqlite3_stmt_busy(get()) || (finalizing && closesConnection());
    return CacheUse(L, takesCache ? sqlite3_db_handle(get()) : nullptr);
}

bool Statement::reset(lua_State* L) {
    return check(L, end(L, [this] { return sqlite3_reset(get()); }));
}

void Statement::resetAndClearBindings(lua_State* L) {
    reset(L);
    if (!handle_) return;
    // After a hand-over, clearing waits for the connection as resetting does.
    check(L, owner_->isHandedOver() ? end(L, [this] { return sqlite3_clear_bindings(get()); })
                                    : sqlite3_clear_bindings(get()));
}

void Statement::finalize(lua_State* L) {
    checkIdle(L);
    if (!handle_) HxLua_errorText(L, "DB statement finalized twice!");
    const int code = [&] {
        const CacheUse use = useToEnd(L, true);
        // From a callback, which may hold one of the files that closing the connection takes.
        std::optional<CacheUse> closing;
        if (callbackDepth && owner_->isHandedOver()) closing.emplace(L, filesClosedByLastEnd(get()));
        return sqlite3_finalize(handle_.release());
    }();
    if (code) owner_->reportError(L, code, "finalize");
}

void Statement::collect() noexcept {
    if (handle_) {
        std::string handedOver = handedOverFile();
        const bool closes = closesConnection();
        endStatement(std::move(handle_), std::move(handedOver), closes);
    }
    // Its database may close the connection now.
    owner_ = nullptr;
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
