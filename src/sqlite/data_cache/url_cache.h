#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "sqlite/handles.h"

namespace qf::sqlite {

/// Blobs under text keys, in a database file that other threads and processes may use too. One object belongs to one
/// thread. The details of every failure go to standard error, and none leaves a transaction open.
class UrlCache {
public:
    enum class Access { readOnly, writable };
    /// Gives room for a value of that many bytes, or null.
    using Allocate = std::function<void*(size_t)>;

    /// Null on failure. `path` is one that SQLite understands; `memoryBytes` bounds its page cache, unless 0.
    static std::unique_ptr<UrlCache> open(const std::string& path, Access access, int64_t memoryBytes);

    ~UrlCache();

    bool store(const char* key, Bytes value);

    /// Reads the value straight into the room that `allocate` gives. A missing key is no failure: it asks for no room.
    bool fetch(const char* key, const Allocate& allocate);

    bool remove(const char* key);

    /// These give the number of rows removed; on failure none was.
    int removeAll();
    int removeEach(const std::vector<std::string>& keys);

    /// Up to `limit` keys (all, if it is negative) in ascending order, from the first or from those beyond `after`.
    std::optional<std::vector<std::string>> keys(const char* after, double limit);

    void vacuum();
    void checkpoint();

private:
    class Transaction;

    UrlCache() = default;

    const char* setUp(const std::string& path, Access access, int64_t memoryBytes);
    bool prepareStatements();
    bool execute(const char* sql);
    bool check(int code, const char* label);
    bool run(const StatementHandle& statement, const char* label);
    bool bindKey(const StatementHandle& statement, const char* key, const char* label);
    bool deleteRow(const char* key);
    bool readValue(const char* key, const Allocate& allocate);
    bool readKeys(const char* after, double limit, std::vector<std::string>& found);

    ConnectionHandle connection_;
    StatementHandle begin_;
    StatementHandle commit_;
    StatementHandle findRowid_;
    StatementHandle insert_;
    StatementHandle delete_;
    StatementHandle vacuum_;
    StatementHandle enumerate_;
    bool dirty_ = false;
};

}  // namespace qf::sqlite
