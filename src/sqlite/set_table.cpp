/*
 * Lets SQL scan a set as a read-only table. Installing makes one state per connection in a
 * process-wide map and hands its address to SQLite, which passes it on when a table is connected.
 * The table looks up its set there by name, and a cursor walks the ids as they were when it was
 * opened. The state's entry goes when SQLite drops the module.
 */
#include "sqlite/set_table.h"

#include <new>

namespace qf::sqlite {
namespace {

// SQLite sees just the base, which the `{}` at creation clears. The base has no virtual
// destructor, so deletion must go through this type to release the set.
struct QFSQLiteSetTable : sqlite3_vtab {
    Ref<ResultSet> set;
};

struct QFSQLiteSetCursor : sqlite3_vtab_cursor {
    std::shared_ptr<const ResultSet::Ids> ids;
    size_t position = 0;

    bool atEnd() const { return position >= ids->size(); }
    sqlite3_int64 id() const { return (*ids)[position]; }
};

QFSQLiteSetCursor& cursorOf(sqlite3_vtab_cursor* cursor) {
    return *static_cast<QFSQLiteSetCursor*>(cursor);
}

int connectTable(sqlite3* connection, void* state, int count, const char* const* arguments, sqlite3_vtab** table,
                 char** error) {
    // With USING QFSQLite_SetTable(2), `count` is 4 and `arguments[3]` is "2", a name that `add`
    // gave.
    constexpr int kFixedArguments = 3;  // the names of the module, the database and the table
    if (count > kFixedArguments + 1) {
        *error = sqlite3_mprintf("xCreate requires zero or one arguments");
        return SQLITE_ERROR;
    }
    if (const int code = sqlite3_declare_vtab(connection, "CREATE TABLE x ( id INTEGER PRIMARY KEY )")) {
        *error = sqlite3_mprintf("xCreate error %d", code);
        return SQLITE_ERROR;
    }
    try {
        const char* name = count > kFixedArguments ? arguments[kFixedArguments] : "";
        *table = new QFSQLiteSetTable{{}, static_cast<QFSQLiteSetModuleState*>(state)->find(name)};
        return SQLITE_OK;
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    }
}

int disconnectTable(sqlite3_vtab* table) {
    delete static_cast<QFSQLiteSetTable*>(table);
    return SQLITE_OK;
}

int openCursor(sqlite3_vtab* table, sqlite3_vtab_cursor** cursor) {
    *cursor = new (std::nothrow) QFSQLiteSetCursor{{}, static_cast<QFSQLiteSetTable*>(table)->set->ids()};
    return *cursor ? SQLITE_OK : SQLITE_NOMEM;
}

int closeCursor(sqlite3_vtab_cursor* cursor) {
    delete &cursorOf(cursor);
    return SQLITE_OK;
}

// `xBestIndex` claims no constraint, so a scan starts at the first id and SQLite tests the WHERE
// itself: `id = 7` on 3, 7, 9 gets no help from the order.
int rewindCursor(sqlite3_vtab_cursor* cursor, int, const char*, int, sqlite3_value**) {
    cursorOf(cursor).position = 0;
    return SQLITE_OK;
}

int advanceCursor(sqlite3_vtab_cursor* cursor) {
    ++cursorOf(cursor).position;
    return SQLITE_OK;
}

int readColumn(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int) {
    if (cursorOf(cursor).atEnd()) {
        sqlite3_result_text(context, "xColumn indexed beyond end of result set", -1, SQLITE_STATIC);
        return SQLITE_ERROR;
    }
    sqlite3_result_int64(context, cursorOf(cursor).id());
    return SQLITE_OK;
}

/// SQLite tells rows apart by this in a RIGHT JOIN.
int readRowId(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowId) {
    if (cursorOf(cursor).atEnd()) return SQLITE_ERROR;
    *rowId = cursorOf(cursor).id();
    return SQLITE_OK;
}

// Creating and connecting are the same, since the ids are not stored: a table kept in a database
// file looks its name up anew in each connection, and is empty if that name was not given there.
const sqlite3_module kModule = {
    .iVersion = 1,
    .xCreate = connectTable,
    .xConnect = connectTable,
    .xBestIndex = [](sqlite3_vtab*, sqlite3_index_info*) { return SQLITE_OK; },
    .xDisconnect = disconnectTable,
    .xDestroy = disconnectTable,
    .xOpen = openCursor,
    .xClose = closeCursor,
    .xFilter = rewindCursor,
    .xNext = advanceCursor,
    .xEof = [](sqlite3_vtab_cursor* cursor) -> int { return cursorOf(cursor).atEnd(); },
    .xColumn = readColumn,
    .xRowid = readRowId,
    .xUpdate = [](sqlite3_vtab*, int, sqlite3_value**, sqlite3_int64*) { return SQLITE_READONLY; },
    .xRename = [](sqlite3_vtab*, const char*) { return SQLITE_OK; },
};

/// The state of each connection that has the module. SQLite has no way to ask for it, and would let a second
/// registration replace the first.
struct Installations {
    std::mutex mutex;
    // A map's nodes stay put, so a state's address, which SQLite and the Lua wrappers keep, holds
    // while other connections come and go.
    std::map<sqlite3*, QFSQLiteSetModuleState> states;
};

Installations& installations() {
    // Never deleted, so a connection closed during static destruction still finds the map.
    static auto& all = *new Installations;
    return all;
}

QFSQLiteSetModuleState* createState(sqlite3* connection) {
    const std::lock_guard lock(installations().mutex);
    const auto [entry, isNew] = installations().states.try_emplace(connection);
    return isNew ? &entry->second : nullptr;
}

void destroyState(void* state) {
    const std::lock_guard lock(installations().mutex);
    std::erase_if(installations().states, [state](const auto& entry) { return &entry.second == state; });
}

}  // namespace

QFSQLiteSetModuleState* QFSQLiteSetModuleState::install(sqlite3* connection) {
    QFSQLiteSetModuleState* state = createState(connection);
    if (!state) return nullptr;
    // The map's lock must be free here: when SQLite refuses, it calls `destroyState` at once,
    // which takes that lock and erases the entry. The pointer then dangles, hence the null below.
    const int code = sqlite3_create_module_v2(connection, "QFSQLite_SetTable", &kModule, state, destroyState);
    return code == SQLITE_OK ? state : nullptr;
}

QFSQLiteSetModuleState* QFSQLiteSetModuleState::of(sqlite3* connection) {
    const std::lock_guard lock(installations().mutex);
    const auto entry = installations().states.find(connection);
    return entry != installations().states.end() ? &entry->second : nullptr;
}

std::string QFSQLiteSetModuleState::add(Ref<ResultSet> set) {
    const std::lock_guard lock(mutex_);
    // Names count up from "1", so the third set is "3". This relies on nothing being removed:
    // after an erasure `size() + 1` could be a name in use, and `emplace` would keep the old set.
    return sets_.emplace(std::to_string(sets_.size() + 1), std::move(set)).first->first;
}

Ref<ResultSet> QFSQLiteSetModuleState::find(const std::string& name) {
    const std::lock_guard lock(mutex_);
    const auto entry = sets_.find(name);
    return entry != sets_.end() ? entry->second : makeRef<ResultSet>();
}

}  // namespace qf::sqlite
