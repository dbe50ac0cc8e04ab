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
    if (!innermostHold || systemPath.empty() || systemPath == ":memory:") return;
    // The name by which SQLite finds a cache to share.
    sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
    std::string file(system->mxPathname + 1, '\0');
    const int code = system->xFullPathname(system, systemPath.c_str(), static_cast<int>(file.size()), file.data());
    // Else the open fails by itself.
    if ((code & 0xff) != SQLITE_OK) return;
    if (CacheHold::covers(file.c_str(), nullptr)) HxLua_throwProgramError(L, kInUseByCallback);
}

}  // namespace qf::sqlite
