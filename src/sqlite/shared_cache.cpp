#include "sqlite/shared_cache.h"

#include <cstring>

#include "sqlite/database.h"

namespace qf::sqlite {
namespace {

/// The innermost hold of this thread; each links to the one further out.
constinit thread_local const CacheHold* innermostHold = nullptr;

/// Gives whether `found(file)` holds for one of the connection's files. Databases in memory share no cache, and have
/// no file name.
template <class Found>
bool anyFile(sqlite3* connection, Found found) {
    for (int index = 0; const char* name = sqlite3_db_name(connection, index); ++index) {
        const char* file = sqlite3_db_filename(connection, name);
        if (file && *file && found(file)) return true;
    }
    return false;
}

/// The connection whose ATTACH this thread refused last, until its failure is reported.
constinit thread_local const sqlite3* refusedAttach = nullptr;

/// Whether a hold of this thread covers the file that SQLite opens for the name, given as SQLite's file name.
bool isHeld(const char* systemPath) {
    // Databases in memory, and temporary ones, share no cache.
    if (!*systemPath || std::strcmp(systemPath, ":memory:") == 0) return false;
    // The name by which SQLite finds a cache to share.
    sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
    std::string file(system->mxPathname + 1, '\0');
    const int code = system->xFullPathname(system, systemPath, static_cast<int>(file.size()), file.data());
    // Else the open fails by itself.
    return (code & 0xff) == SQLITE_OK && CacheHold::covers(file.c_str(), nullptr);
}

/// SQLite gives the file of an ATTACH while it prepares the statement, but only when the name is written out, and it
/// opens the file when the statement runs.
int authorize(void* connection, int action, const char* file, const char*, const char*, const char*) noexcept {
    if (action != SQLITE_ATTACH || !innermostHold || !file || !isHeld(file)) return SQLITE_OK;
    refusedAttach = static_cast<const sqlite3*>(connection);
    return SQLITE_DENY;
}

}  // namespace

CacheHold::CacheHold(sqlite3* connection) : connection_(connection), outer_(innermostHold) {
    innermostHold = this;
}

CacheHold::~CacheHold() {
    innermostHold = outer_;
}

bool CacheHold::covers(const char* file, sqlite3* except) {
    for (const CacheHold* hold = innermostHold; hold; hold = hold->outer_) {
        if (hold->connection_ == except) continue;
        if (anyFile(hold->connection_, [&](const char* held) { return std::strcmp(held, file) == 0; })) return true;
    }
    return false;
}

void checkCacheIsFree(lua_State* L, sqlite3* connection) {
    if (!innermostHold || !connection) return;
    if (anyFile(connection, [&](const char* file) { return CacheHold::covers(file, connection); })) {
        HxLua_throwProgramError(L, kInUseByCallback);
    }
}

void checkFileIsFree(lua_State* L, const std::string& systemPath) {
    if (innermostHold && isHeld(systemPath.c_str())) HxLua_throwProgramError(L, kInUseByCallback);
}

void guardAttachments(sqlite3* connection) {
    sqlite3_set_authorizer(connection, authorize, connection);
}

void checkAttachWasFree(lua_State* L, const sqlite3* connection) {
    if (!connection || refusedAttach != connection) return;
    refusedAttach = nullptr;
    HxLua_throwProgramError(L, kInUseByCallback);
}

}  // namespace qf::sqlite
