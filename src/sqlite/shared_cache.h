// Connections to one file share its cache, which SQLite holds while it calls back, and which it does not let the
// holding thread take twice.

#pragma once

#include <string>
#include <vector>

#include "core/lua/binding/call.h"
#include "sqlite/cache_waits.h"
#include "sqlite/handles.h"

namespace qf::sqlite {

/// Marks the connection's files as held by this thread for as long as it lives, for this thread and for the others:
/// live one around each commit hook and progress callback.
class [[nodiscard]] CacheHold {
public:
    explicit CacheHold(sqlite3* connection);
    CacheHold(const CacheHold&) = delete;
    CacheHold& operator=(const CacheHold&) = delete;
    ~CacheHold();

    /// Whether a hold of this thread, but for `except`'s, covers the file, given by its full name.
    static bool covers(const char* file, sqlite3* except);

private:
    sqlite3* const connection_;
    const CacheHold* const outer_;
    const CallbackCaches forOtherThreads_;
};

/// Raises "in use by a callback" when a callback further up this thread's stack holds the cache of one of the
/// connection's files: the connection would wait for that thread, which is this one. A null connection, and the
/// callback's own, pass; so do all on other threads, which wait until the callback is over.
void checkCacheIsFree(lua_State* L, sqlite3* connection);

/// The same for a file about to be opened, given as SQLite's file name.
void checkFileIsFree(lua_State* L, const std::string& systemPath);

/// Makes the connection refuse to prepare an ATTACH of a file that a hold of the preparing thread covers: running it
/// would wait for ever. Set it as soon as the connection is open, since setting it expires the statements.
void guardAttachments(sqlite3* connection);

/// Prepares as `sqlite3_prepare_v2` does, and adds to `attached` the file of each ATTACH of the statement whose name is
/// written out in the SQL, as SQLite's full name: the statement opens it when it runs.
int prepareStatement(sqlite3* connection, const char* sql, sqlite3_stmt** statement, const char** rest,
                     std::vector<std::string>& attached);

/// Raises "in use by a callback" once for the connection's ATTACH that was refused, on this thread, for that reason: to
/// be called when the connection fails, in place of SQLite's own message.
void checkAttachWasFree(lua_State* L, const sqlite3* connection);

}  // namespace qf::sqlite
