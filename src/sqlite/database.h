#pragma once

#include "base/scope_exit.h"
#include "sqlite/error_handlers.h"
#include "sqlite/handles.h"
#include "sqlite/hook.h"
#include "sqlite/sql_functions.h"

namespace qf::sqlite {

constexpr const char* kDatabaseClosed = "Database has been closed";
constexpr const char* kInUseByCallback = "Database is in use by a callback";

/// One connection with its Lua callbacks, shared by a database object and its statements. It belongs to their universe.
/// Every method that takes a Lua state may raise.
class Database : public RefCounted<Database> {
public:
    enum class Effect { reads, mayWrite };

    explicit Database(std::string path) : path_(std::move(path)) {}
    /// A connection that is still open, as after a collection in a callback, is closed as soon as it can be.
    ~Database();

    /// Opens the file at `path()`.
    void open(lua_State* L);
    /// Takes an open connection, and gives it the library's SQL functions.
    void adopt(lua_State* L, ConnectionHandle connection);

    /// Both drop the callbacks and leave the database closed. Both raise while a callback of it is running.
    void close(lua_State* L);
    ConnectionHandle handOver(lua_State* L);
    /// For the collector, which must not wait for ever: the same as `close`, but where closing would wait for a cache
    /// that cannot be let go, the connection is closed later. While a callback of it is running, nothing happens.
    void closeWhenCollected(lua_State* L);

    const std::string& path() const { return path_; }
    bool isHandedOver() const { return handedOver_; }
    /// Null once closed.
    sqlite3* connection() const { return connection_.get(); }
    /// Raises once closed.
    sqlite3* checkConnection(lua_State* L) const;

    /// Raises when running SQL now would crash or damage the file: after a hand-over, when the connection and its hooks
    /// are another thread's; from the commit hook, which SQLite calls in the middle of the commit and which a nested
    /// COMMIT would call again; while a backup is being written into it; and for a write from the progress callback,
    /// which also runs while the schema is half loaded: a row written then would miss its indexes.
    void checkMayRun(lua_State* L, Effect effect) const;
    /// Raises from the commit hook, which must leave its connection as it is: no SQL, no statement reset or finalized,
    /// no collation or module added. It may still replace or remove itself. Raises the same from a callback of another
    /// connection that shares the cache of one of its files, since the connection would wait for that cache for ever.
    void checkNotCommitting(lua_State* L) const;

    ChangeCounter& changeCounter() { return *changeCounter_; }
    ErrorHandlers& errorHandlers() { return errorHandlers_; }

    /// Raises for the connection's last failure, unless a handler of fatal errors swallows it.
    void reportError(lua_State* L, int code, const char* sql) const;

    /// An empty hook removes the callback.
    void setProgressHook(lua_State* L, Ref<Hook> hook, int interval);
    void setCommitHook(lua_State* L, Ref<Hook> hook);

    void setListOrder(lua_State* L, ListOrder order);

    /// Replaces the contents of `destination`; both must be open, and each must allow reading now. After each portion
    /// it calls the value at `progressIndex`, if that is a function, with the fraction done, and stops when that gives
    /// false or nil.
    void backUpTo(lua_State* L, Database& destination, int progressIndex);

private:
    /// Work of SQLite's on the connection, further up the stack, that calls Lua code. Each can nest.
    struct Activities {
        int progressCallback = 0;
        int commitHook = 0;
        int backupSource = 0;
        int backupDestination = 0;

        bool any() const { return progressCallback || commitHook || backupSource || backupDestination; }
    };

    /// Counts the activity for as long as the result lives.
    static auto enter(int& activity) {
        ++activity;
        return ScopeExit([&activity] { --activity; });
    }

    static int onProgress(void* database);
    static int onCommit(void* database);
    void removeHooks(lua_State* L);
    void dropHooks();

    const std::string path_;
    ErrorHandlers errorHandlers_;
    const std::shared_ptr<ChangeCounter> changeCounter_ = std::make_shared<ChangeCounter>(0);
    std::shared_ptr<ListOrder> listOrder_;
    Ref<Hook> progressHook_;
    Ref<Hook> commitHook_;
    Activities active_;
    bool handedOver_ = false;
    ConnectionHandle connection_;
};

/// The path text of a connection's main file; empty for one in memory.
std::string pathOf(sqlite3* connection);

}  // namespace qf::sqlite
