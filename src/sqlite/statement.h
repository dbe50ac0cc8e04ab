#pragma once

#include "sqlite/cache_waits.h"
#include "sqlite/database.h"

namespace qf::sqlite {

/// A prepared statement whose failures go to its database's reporter: a method that takes a Lua state raises, or gives
/// false when a handler swallowed the failure. That handler may have finalized the statement.
class Statement {
public:
    enum class Rows { next, all };

    Statement() = default;
    /// `attaching` gives the files that its ATTACHes open, if any.
    Statement(Ref<Database> owner, StatementHandle handle, std::vector<std::string> attaching = {})
        : owner_(std::move(owner)), handle_(std::move(handle)), attaching_(std::move(attaching)) {}

    /// Null once finalized.
    sqlite3_stmt* get() const { return handle_.get(); }
    /// Raises once finalized.
    sqlite3_stmt* checkLive(lua_State* L) const;

    /// Raises when its database allows no binding or stepping now. Resetting and finalizing stay possible, but for
    /// the commit hook's own connection.
    void checkMayRun(lua_State* L) const;
    void checkMayEnd(lua_State* L) const;

    /// Of a live statement.
    const Database& owner() const { return *owner_; }

    /// Steps, and calls `onRow()` for each row with the connection locked.
    template <class OnRow>
    bool read(lua_State* L, Rows rows, OnRow onRow) {
        checkMayRun(L);
        const auto stepThrough = [&] {
            int code = SQLITE_OK;
            while ((code = sqlite3_step(get())) == SQLITE_ROW) {
                onRow();
                if (rows == Rows::next) break;
            }
            return code;
        };
        return check(L, work(L, stepThrough));
    }

    bool reset(lua_State* L);
    void resetAndClearBindings(lua_State* L);
    void finalize(lua_State* L);
    /// For the collector: finalizes now, or as soon as it would not wait for ever, and lets go of the database.
    void collect() noexcept;

    /// Reports `code`, if it is a failure.
    bool check(lua_State* L, int code) {
        if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) return true;
        report(L, code);
        return false;
    }

    /// Pushes the array of column names. Call it after a step, which may have compiled the statement anew. The names
    /// are kept in the environment of the object at `index`.
    void pushColumnNames(lua_State* L, int index);

private:
    /// Lua code can run in the middle of SQLite's work, from a hook or a finalizer. It must leave this statement alone.
    template <class Call>
    int work(lua_State* L, Call call) {
        checkIdle(L);
        const CacheUse use(L, sqlite3_db_handle(get()), nullptr, attaching_);
        return locked(call);
    }

    /// The same for a reset, or the clearing of the bindings, which may wait for other files than a step: see
    /// `useToEnd`.
    template <class Call>
    int end(lua_State* L, Call call) {
        checkIdle(L);
        const CacheUse use = useToEnd(L, false);
        return locked(call);
    }

    template <class Call>
    int locked(Call call) {
        const auto lock = lockConnection(sqlite3_db_handle(get()));
        working_ = true;
        const ScopeExit done([this] { working_ = false; });
        return call();
    }

    /// What resetting or finalizing the statement may wait for. A statement that is not running takes no cache, unless
    /// its end closes the connection. After a hand-over, the connection's lock may be held by its new thread in a step
    /// that waits for other files: the connection's main file stands for it.
    CacheUse useToEnd(lua_State* L, bool finalizing) const;
    /// The full name of the main file of a connection handed over, else empty.
    std::string handedOverFile() const;
    /// Whether the connection is closed, and this is its last statement.
    bool closesConnection() const;

    void checkIdle(lua_State* L) const {
        if (working_) HxLua_throwProgramError(L, kInUseByCallback);
    }

    void report(lua_State* L, int code);

    Ref<Database> owner_;
    StatementHandle handle_;
    std::vector<std::string> attaching_;
    /// How often SQLite had compiled the statement again when the names were read.
    std::optional<int> namesVersion_;
    bool working_ = false;
};

}  // namespace qf::sqlite
