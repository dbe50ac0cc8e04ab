/*
 * Sorts a database failure into fatal, interrupted or ordinary, and turns it into calls of Lua
 * handlers and a Lua error. The handlers are looked up by name in a registered table, and a
 * separate hook hears of fatal failures that no handler took. A failed close takes its own path,
 * which swallows errors.
 */
#include "sqlite/error_handlers.h"

#include <sqlite3.h>

namespace qf::sqlite {
namespace {

constexpr int kPrimaryCodeMask = 0xFF;

bool isCorruption(int code) {
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// Extended codes keep the primary one in their low byte: SQLITE_IOERR_READ is 266, and 266 & 0xFF
// is 10, SQLITE_IOERR. A failure without a message, so without a connection, is fatal whatever its
// code.
bool isFatal(const Failure& failure) {
    return isCorruption(failure.code) || (failure.code & kPrimaryCodeMask) == SQLITE_IOERR || !failure.message ||
           failure.message->find("PRIMARY KEY must be unique") != std::string::npos;
}

[[noreturn]] void raiseFailure(lua_State* L, const char* opening, const Failure& failure) {
    HxLua_errorText(L, "%s \"%s\": %s\n  sql: %s (error code %d)", opening, failure.path.c_str(),
                    failure.message.value_or("no native db pointer available!").c_str(), failure.sql.c_str(),
                    failure.code);
}

}  // namespace

bool ErrorHandlers::replace(lua_State* L, const void* key, int index) {
    lua::pushRegistered(L, key);
    const bool hadOne = !lua_isnil(L, -1);
    lua_pop(L, 1);
    // The old value is already popped, so a negative index still means the caller's value.
    lua_pushvalue(L, index);
    lua::setRegistered(L, key);
    return hadOne;
}

void ErrorHandlers::clear(lua_State* L) {
    lua::clearRegistered(L, &table_);
    lua::clearRegistered(L, &fatalHook_);
}

/// May leave more on the stack, below the function.
bool ErrorHandlers::pushHandler(lua_State* L, const char* name) const {
    lua::pushRegistered(L, &table_);
    return lua::Options(L, -1).pushField(name) == LUA_TFUNCTION;
}

// Gives false if there is no such function. The call is unprotected, so a handler's own error
// passes on to the caller.
bool ErrorHandlers::callHandler(lua_State* L, const char* name, const Failure& failure) const {
    const lua::StackGuard guard(L);
    if (!pushHandler(L, name)) return false;
    lua_call(L, lua::results(L, failure.path, failure.message, failure.sql), 0);
    return true;
}

void ErrorHandlers::report(lua_State* L, const Failure& failure) const {
    luaL_checkstack(L, LUA_MINSTACK, "reporting a database error");
    // Comes first, so an interrupt without a connection counts as fatal, not as canceled.
    if (isFatal(failure)) return reportFatal(L, failure);
    if (failure.code != SQLITE_INTERRUPT) raiseFailure(L, "Database", failure);
    callHandler(L, "raiseUserInterruptError", failure);
    lua::raise(L, "<<<SQLite operation canceled by user>>>");
}

void ErrorHandlers::reportFatal(lua_State* L, const Failure& failure) const {
    const bool corrupt = isCorruption(failure.code);
    // A handler that returns ends the report without an error, and the hook is not called.
    if (callHandler(L, corrupt ? "raiseFatalCorruptionError" : "raiseFatalButNotCorruptError", failure)) return;

    // Unlike the handlers, the hook cannot prevent the error: it is raised even when the hook
    // returns.
    lua::pushRegistered(L, &fatalHook_);
    if (lua_isfunction(L, -1)) {
        const std::string message = failure.message.value_or("No native db pointer");
        lua_call(L, lua::results(L, corrupt ? "corrupt" : "IO", failure.path, message, failure.sql), 0);
    }
    raiseFailure(L, "Fatal database error at path", failure);
}

void ErrorHandlers::reportFailedClose(lua_State* L, const Failure& failure) const {
    const lua::StackGuard guard(L);
    // The handler's own error is dropped: the database is closed whatever it says.
    (void)lua::protect(L, [&] {
        if (!pushHandler(L, "handleCloseDBError")) return HxLua_dprintf(L, "failed to close database");
        lua_call(L, lua::results(L, failure.path, failure.code, failure.message), 0);
    });
}

}  // namespace qf::sqlite
