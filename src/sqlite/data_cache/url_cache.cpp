/*
 * Stores blobs in the SQLite table `urlCache` and reads them back through statements prepared
 * once, at opening. `open` runs the whole setup under a process-wide lock and gives out an object
 * only if the setup succeeds. A fetch, a removal of several keys and an enumeration each run
 * between BEGIN and COMMIT, under a guard that rolls back on an early exit. A single store or
 * removal is left to SQLite's own transaction, and sets a flag that makes the destructor
 * checkpoint the log.
 */
#include "sqlite/data_cache/url_cache.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <mutex>

#include "base/scope_exit.h"

namespace qf::sqlite {
namespace {

constexpr int64_t kPageBytes = 32768;
constexpr int64_t kFewestCachedPages = 32;
// With the pause below, a lock is waited for about 2.1 seconds: the calls numbered 0 to 20 sleep
// for 100 ms each, and the next gives up.
constexpr int kBusyRetries = 21;
constexpr int kBusyPauseMilliseconds = 100;

int waitWhileBusy(void*, int earlierCalls) {
    if (earlierCalls >= kBusyRetries) return 0;
    std::fputs("KSSQLiteDataCacheServiceImp: Busy callback invoked\n", stderr);
    sqlite3_sleep(kBusyPauseMilliseconds);
    return 1;
}

/// Keys and values are bound without a copy, so no binding may outlive the call that made it.
auto resetOnExit(const StatementHandle& statement) {
    return ScopeExit([&statement] {
        sqlite3_reset(statement.get());
        sqlite3_clear_bindings(statement.get());
    });
}

}  // namespace

/// Rolls back whatever was begun in its scope and not committed.
class UrlCache::Transaction {
public:
    explicit Transaction(UrlCache& cache) : cache_(cache) {}
    ~Transaction() {
        // Autocommit is on again after a successful commit, a failed begin or an error for which
        // SQLite itself rolled back; a ROLLBACK would then fail.
        if (!sqlite3_get_autocommit(cache_.connection_.get())) cache_.execute("ROLLBACK;");
    }

    bool begin(const char* label) { return cache_.run(cache_.begin_, label); }
    bool commit(const char* label) { return cache_.run(cache_.commit_, label); }

private:
    UrlCache& cache_;
};

std::unique_ptr<UrlCache> UrlCache::open(const std::string& path, Access access, int64_t memoryBytes) {
    // "com.vexor.quendal.openDataCache": two connections cannot switch a new file to WAL at the same time.
    static auto& opening = *new std::mutex;
    const std::lock_guard lock(opening);

    std::unique_ptr<UrlCache> cache(new UrlCache);
    // On failure the half-built cache is destroyed on return. That works because finalizing a null
    // statement does nothing and `dirty_` is still false.
    if (const char* failure = cache->setUp(path, access, memoryBytes)) {
        std::fprintf(stderr, "KSSQLiteDataCacheServiceImp: %s\n", failure);
        return nullptr;
    }
    return cache;
}

/// Gives what failed, or null.
const char* UrlCache::setUp(const std::string& path, Access access, int64_t memoryBytes) {
    const bool writable = access == Access::writable;
    // Without SQLite's own mutex, two threads must not use the connection at once. The private
    // cache keeps it out of the shared cache that `makeDatabase_L` turns on for the process.
    const int flags = (writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) |
                      SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE;
    sqlite3* connection = nullptr;
    const int code = sqlite3_open_v2(path.c_str(), &connection, flags, nullptr);
    // Owned before the code is looked at, since SQLite usually gives a handle even when opening
    // fails, and that has to be closed too.
    connection_.reset(connection);
    if (code != SQLITE_OK) return "Failed to open cache database";
    sqlite3_busy_handler(connection, waitWhileBusy, nullptr);

    const auto set = [this](const std::string& pragma, int64_t value) {
        return execute(("PRAGMA " + pragma + " = " + std::to_string(value) + ";").c_str());
    };
    // The page size counts only before the file is first written, which the next pragma does.
    if (writable && !(set("page_size", kPageBytes) && execute("PRAGMA auto_vacuum = full;") &&
                      execute("PRAGMA journal_mode = WAL;") && execute("PRAGMA checkpoint_fullfsync = 1;"))) {
        return "Setting pragmas failed.";
    }
    // A positive `cache_size` counts pages and a negative one kibibytes, so the result is kept
    // above zero: 10 MiB gives 320 pages, while 100,000 bytes would give 3 and are raised to 32. A
    // budget of 0 leaves SQLite's default in place.
    const auto cachedPages = std::clamp<int64_t>(memoryBytes / kPageBytes, kFewestCachedPages, INT_MAX);
    if (memoryBytes != 0 && !set("cache_size", cachedPages)) return "Setting cache size failed.";
    if (writable && !execute("CREATE TABLE IF NOT EXISTS urlCache( url UNIQUE, data );"))
        return "Table creation failed.";
    if (!prepareStatements()) return "Statement preparation failed.";
    if (writable) checkpoint();
    return nullptr;
}

bool UrlCache::prepareStatements() {
    const auto prepare = [this](StatementHandle& handle, const char* sql) {
        sqlite3_stmt* statement = nullptr;
        const int code = sqlite3_prepare_v2(connection_.get(), sql, -1, &statement, nullptr);
        handle.reset(statement);
        if (code == SQLITE_OK) return true;
        std::fprintf(stderr, "KSDataCacheServiceImp: SQLite prepare failed (%d: %s): %s\n", code,
                     sqlite3_errmsg(connection_.get()), sql);
        return false;
    };
    return prepare(begin_, "BEGIN;") && prepare(commit_, "COMMIT;") &&
           prepare(findRowid_, "SELECT rowid FROM urlCache WHERE url = ?;") &&
           prepare(insert_, "INSERT OR REPLACE INTO urlCache VALUES( ?, ? );") &&
           prepare(delete_, "DELETE FROM urlCache WHERE url = ?;") && prepare(vacuum_, "VACUUM;") &&
           prepare(enumerate_, "SELECT url FROM urlCache WHERE url > ? LIMIT ?;");
}

// Releasing a handle leaves it empty, so its own destructor does not finalize the statement again.
// The connection is still open for the checkpoint, since members are destroyed after this body.
UrlCache::~UrlCache() {
    for (StatementHandle* statement : {&begin_, &commit_, &findRowid_, &insert_, &delete_, &vacuum_, &enumerate_}) {
        if (sqlite3_finalize(statement->release()) != SQLITE_OK) {
            std::fputs("KSDataCacheServiceImp: Statement finalization failed.", stderr);
        }
    }
    if (dirty_) checkpoint();
}

bool UrlCache::execute(const char* sql) {
    const int code = sqlite3_exec(connection_.get(), sql, nullptr, nullptr, nullptr);
    if (code == SQLITE_OK) return true;
    std::fprintf(stderr, "KSDataCacheServieImp: SQLite Exec Failed (%d: %s): %s\n", code,
                 sqlite3_errmsg(connection_.get()), sql);
    return false;
}

bool UrlCache::check(int code, const char* label) {
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) return true;
    std::fprintf(stderr, "SQLiteError (%d: %s): %s\n", code, sqlite3_errmsg(connection_.get()), label);
    return false;
}

// One step is enough, since the statements run here give no rows. A failure is printed before the
// guard resets the statement.
bool UrlCache::run(const StatementHandle& statement, const char* label) {
    const auto reset = resetOnExit(statement);
    return check(sqlite3_step(statement.get()), label);
}

bool UrlCache::bindKey(const StatementHandle& statement, const char* key, const char* label) {
    return check(sqlite3_bind_text(statement.get(), 1, key, -1, SQLITE_STATIC), label);
}

bool UrlCache::store(const char* key, Bytes value) {
    dirty_ = true;
    const auto reset = resetOnExit(insert_);
    return bindKey(insert_, key, "Bind store address") &&
           check(bindBlob(insert_.get(), 2, value, SQLITE_STATIC), "Bind store data") &&
           check(sqlite3_step(insert_.get()), "Step store statement");
}

// The transaction keeps the row lookup and the blob read on one snapshot; without it another
// connection could replace or delete the row in between.
bool UrlCache::fetch(const char* key, const Allocate& allocate) {
    Transaction transaction(*this);
    return transaction.begin("Begin fetch") && readValue(key, allocate) && transaction.commit("Commit fetch");
}

bool UrlCache::readValue(const char* key, const Allocate& allocate) {
    constexpr const char* kLabel = "Execute fetch statement";
    const auto reset = resetOnExit(findRowid_);
    if (!bindKey(findRowid_, key, "Bind fetch statement")) return false;
    // DONE means that the key is missing: `check` lets it pass, so the fetch succeeds without
    // calling `allocate`.
    if (const int code = sqlite3_step(findRowid_.get()); code != SQLITE_ROW) return check(code, kLabel);

    const sqlite3_int64 row = sqlite3_column_int64(findRowid_.get(), 0);
    sqlite3_blob* opened = nullptr;
    if (!check(sqlite3_blob_open(connection_.get(), "main", "urlCache", "data", row, 0, &opened), kLabel)) return false;
    const Handle<sqlite3_blob, sqlite3_blob_close> blob(opened);
    const int size = sqlite3_blob_bytes(opened);
    void* room = allocate(size);
    // Getting no room counts as success, with nothing read.
    return !room || check(sqlite3_blob_read(opened, room, size, 0), kLabel);
}

bool UrlCache::remove(const char* key) {
    dirty_ = true;
    return deleteRow(key);
}

bool UrlCache::deleteRow(const char* key) {
    return bindKey(delete_, key, "Bind remove address") && run(delete_, "Step remove statement");
}

int UrlCache::removeAll() {
    return execute("DELETE FROM urlCache;") ? sqlite3_changes(connection_.get()) : 0;
}

int UrlCache::removeEach(const std::vector<std::string>& keys) {
    Transaction transaction(*this);
    if (!transaction.begin("Begin remove")) return 0;
    int removed = 0;
    for (const std::string& key : keys) {
        if (!deleteRow(key.c_str())) return 0;
        // Covers just the latest DELETE, hence the sum: with a and b stored, removing a, b and a
        // again gives 1 + 1 + 0 = 2. If a later key fails, the 0 returned is right because the
        // guard undoes the earlier deletions.
        removed += sqlite3_changes(connection_.get());
    }
    return transaction.commit("Commit remove") ? removed : 0;
}

std::optional<std::vector<std::string>> UrlCache::keys(const char* after, double limit) {
    std::vector<std::string> found;
    Transaction transaction(*this);
    if (transaction.begin("Begin enumerate") && readKeys(after, limit, found) && transaction.commit("Commit enum")) {
        return found;
    }
    return std::nullopt;
}

bool UrlCache::readKeys(const char* after, double limit, std::vector<std::string>& found) {
    constexpr const char* kBindLabel = "Bind enum statement";
    const auto reset = resetOnExit(enumerate_);
    sqlite3_stmt* statement = enumerate_.get();
    // In SQLite every text sorts after every number.
    if (!(after ? bindKey(enumerate_, after, kBindLabel) : check(sqlite3_bind_int(statement, 1, 0), kBindLabel))) {
        return false;
    }
    // SQLite accepts a whole number such as 10.0 as a limit, but 2.5 makes the step fail with a
    // type mismatch.
    sqlite3_bind_double(statement, 2, limit);
    int code = SQLITE_OK;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW)
        found.emplace_back(columnText(statement, 0).value_or("").data());
    return check(code, "Step through enumeration");
}

void UrlCache::vacuum() {
    run(vacuum_, "Vacuum");
}

void UrlCache::checkpoint() {
    // Copies what it can from the log without waiting for readers or writers. The null name takes
    // in all attached databases.
    sqlite3_wal_checkpoint(connection_.get(), nullptr);
}

}  // namespace qf::sqlite
