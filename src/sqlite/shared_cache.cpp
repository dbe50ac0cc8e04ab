#include "sqlite/shared_cache.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "sqlite/database.h"

namespace qf::sqlite {
namespace {

/// The innermost hold of this thread; each links to the one further out.
[[gnu::tls_model("initial-exec")]] constinit thread_local const CacheHold* innermostHold = nullptr;

/// The connection whose ATTACH this thread refused last, until its failure is reported.
constinit thread_local const sqlite3* refusedAttach = nullptr;

/// Whether a hold of this thread covers the file that SQLite opens for the name, given as SQLite's file name.
bool isHeld(const char* systemPath) {
    const std::string file = fullName(systemPath);
    return !file.empty() && CacheHold::covers(file.c_str(), nullptr);
}

/// The files that the ATTACHes which this thread is preparing name, as SQLite's full names.
constinit thread_local std::vector<std::string>* preparedAttachments = nullptr;

/// SQLite gives the file of an ATTACH while it prepares the statement, but only when the name is written out, and it
/// opens the file when the statement runs.
int authorize(void* connection, int action, const char* file, const char*, const char*, const char*) noexcept {
    if (action != SQLITE_ATTACH) return SQLITE_OK;
    // A name that is bound or computed is known only when the statement runs: it takes the turn to open all the same.
    if (!file) {
        if (preparedAttachments) preparedAttachments->push_back(kTurnToOpen);
        return SQLITE_OK;
    }
    if (innermostHold && isHeld(file)) {
        refusedAttach = static_cast<const sqlite3*>(connection);
        return SQLITE_DENY;
    }
    if (preparedAttachments) {
        if (std::string name = fullName(file); !name.empty()) preparedAttachments->push_back(std::move(name));
    }
    return SQLITE_OK;
}

/// Skips blanks and comments.
const char* skipSpace(const char* sql, const char* end) {
    while (sql < end) {
        if (*sql == ' ' || *sql == '\t' || *sql == '\n' || *sql == '\r' || *sql == '\f') {
            ++sql;
        } else if (std::string_view(sql, end - sql).starts_with("--")) {
            sql = std::find(sql, end, '\n');
        } else if (std::string_view(sql, end - sql).starts_with("/*")) {
            const size_t close = std::string_view(sql, end - sql).find("*/", 2);
            sql = close == std::string_view::npos ? end : sql + close + 2;
        } else {
            break;
        }
    }
    return sql;
}

bool isWord(std::string_view text, size_t at, std::string_view word) {
    const auto isNamePart = [](char c) { return ascii::isLetter(c) || ascii::isDigit(c) || c == '_' || (c & 0x80); };
    return text.size() - at >= word.size() && ascii::equalsIgnoringCase(text.substr(at, word.size()), word) &&
           (at == 0 || !isNamePart(text[at - 1])) &&
           (at + word.size() == text.size() || !isNamePart(text[at + word.size()]));
}

/// Whether the statement is a VACUUM INTO a file, which it opens when it runs. Any INTO after the VACUUM counts.
bool vacuumsInto(const char* sql, const char* end) {
    const char* start = skipSpace(sql, end);
    const std::string_view text(start, end - start);
    if (!isWord(text, 0, "vacuum")) return false;
    for (size_t at = 0; (at = text.find_first_of("iI", at + 1)) != std::string_view::npos;) {
        if (isWord(text, at, "into")) return true;
    }
    return false;
}

}  // namespace

CacheHold::CacheHold(sqlite3* connection)
    : connection_(connection), outer_(innermostHold), forOtherThreads_(connection) {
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

int prepareStatement(sqlite3* connection, const char* sql, sqlite3_stmt** statement, const char** rest,
                     std::vector<std::string>& attached) {
    std::vector<std::string>* const outer = std::exchange(preparedAttachments, &attached);
    const int code = sqlite3_prepare_v2(connection, sql, -1, statement, rest);
    preparedAttachments = outer;
    if (code == SQLITE_OK && *statement && vacuumsInto(sql, *rest)) attached.push_back(kTurnToOpen);
    return code;
}

void checkAttachWasFree(lua_State* L, const sqlite3* connection) {
    if (!connection || refusedAttach != connection) return;
    refusedAttach = nullptr;
    HxLua_throwProgramError(L, kInUseByCallback);
}

}  // namespace qf::sqlite
