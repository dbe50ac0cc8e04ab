// Which thread holds, and which waits for, the shared cache of which file, across the process. SQLite calls the commit
// hook and the progress callback with the caches of the connection's files held, and lets them go only once the
// callback has returned; a call that waits for one of them, directly or through calls that wait in turn, waits that
// long too. So a call from a callback that would wait for a cache which cannot be let go before that callback returns
// would wait for ever: it raises instead.

#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/lua/binding/call.h"
#include "sqlite/handles.h"

namespace qf::sqlite {

/// The name by which SQLite finds the cache to share for a file given as SQLite's file name; empty for a database in
/// memory or a temporary one, which share none, and for a name that SQLite cannot open.
std::string fullName(const std::string& systemPath);

/// Gives whether `found(file)` holds for one of the connection's files, in order. Databases in memory share no cache,
/// and have no file name.
template <class Found>
bool anyFile(sqlite3* connection, Found found) {
    for (int index = 0; const char* name = sqlite3_db_name(connection, index); ++index) {
        const char* file = sqlite3_db_filename(connection, name);
        if (file && *file && found(file)) return true;
    }
    return false;
}

/// Records, for as long as it lives, that this thread's callback holds the caches of the connection's files. The other
/// threads learn of it once the callback makes a call that may wait: until then this thread waits for nothing.
class [[nodiscard]] CallbackCaches {
public:
    explicit CallbackCaches(sqlite3* connection);
    CallbackCaches(const CallbackCaches&) = delete;
    CallbackCaches& operator=(const CallbackCaches&) = delete;
    ~CallbackCaches();
};

/// How many callbacks run on this thread: none means that it holds no cache between its calls.
[[gnu::tls_model("initial-exec")]] extern constinit thread_local int callbackDepth;

/// How many ends of statements and connections this thread has put off: see put_off_ends.h. Every call through the
/// account carries them out first, as far as it can, and so does the end of an outer call.
[[gnu::tls_model("initial-exec")]] extern constinit thread_local int putOffEndCount;
void carryOutPutOffEnds() noexcept;

/// The name, among the files of a call, of SQLite's turn to open a file of a shared cache: see `CacheUse`.
extern const std::string kTurnToOpen;

/// The files of the statement's connection when the statement is its last one, else none. After a hand-over the end of
/// the last statement closes the connection once its new object has closed, and with it every file that object
/// attached: the statement cannot tell which, but from the connection. Takes the connection's lock for a moment.
std::vector<std::string> filesClosedByLastEnd(sqlite3_stmt* statement);

/// Whether a callback of any thread, this one too, holds the cache of one of the files of `connection` (which may be
/// null) or of `files`, as far as the other threads know: a call that waits for one of them might wait for ever.
bool isHeldByACallback(sqlite3* connection, std::vector<std::string> files = {});

/// Covers one call into SQLite that may wait for the caches of the files of `connection` and `other` (either may be
/// null), and of those that it attaches, if any, given as SQLite's full names; `kTurnToOpen` among them stands for a
/// file whose name is not known before it opens. A call from a callback raises "in use by a callback" when one of those
/// caches cannot be let go before the callback returns; with no Lua state it is refused instead, and does not wait.
/// Any other call that may hold one cache while it waits for another first waits, if need be, until no callback holds a
/// cache that it may wait for. An ordinary call on a connection with one file does nothing more, once this thread has
/// no ends put off.
class [[nodiscard]] CacheUse {
public:
    CacheUse(lua_State* L, sqlite3* connection, sqlite3* other = nullptr, std::span<const std::string> attaching = {}) {
        if (putOffEndCount) carryOutPutOffEnds();
        // SQLite takes the caches of a connection's files in one order, so an ordinary call that waits for the only
        // cache it needs holds none.
        if (callbackDepth || other || !attaching.empty() || (connection && sqlite3_db_name(connection, 2))) {
            enter(L, connection, other, attaching);
        }
    }
    /// For the opening of a file, given as SQLite's file name.
    CacheUse(lua_State* L, const std::string& systemPath);
    /// For a call that may wait for the caches of exactly these files, given as SQLite's full names.
    CacheUse(lua_State* L, std::vector<std::string> files);
    CacheUse(const CacheUse&) = delete;
    CacheUse& operator=(const CacheUse&) = delete;
    ~CacheUse() {
        if (entered_) leave();
        // The callbacks that put them off have returned, and this thread holds no cache any more.
        if (putOffEndCount && !callbackDepth) carryOutPutOffEnds();
    }

    const std::vector<std::string>& files() const { return files_; }
    /// Made with no Lua state, it would have raised.
    bool refused() const { return refused_; }

private:
    void enter(lua_State* L, sqlite3* connection, sqlite3* other, std::span<const std::string> attaching);
    /// Waits if need be, and tells the other threads of the call; raises instead in a callback.
    void wait(lua_State* L);
    void leave();

    std::vector<std::string> files_;
    const CacheUse* outer_ = nullptr;
    bool entered_ = false;
    bool refused_ = false;
};

}  // namespace qf::sqlite
