/*
 * Closes SQLite connections held by Lua objects that can move between universes. An explicit close
 * raises on failure, whereas collection merely prints it. Both close under a CacheUse, and a
 * collection whose use is refused passes the connection to endConnection instead. Each path leaves
 * the handle empty, which later calls take to mean closed.
 */
#include "sqlite/transitable.h"

#include "sqlite/database.h"
#include "sqlite/put_off_ends.h"
#include "sqlite/shared_cache.h"

namespace qf::sqlite {
namespace {

/// Gives the text of the failure, which it has also printed.
std::optional<std::string> closeConnection(Transitable& self, const char* reason) {
    // The path is read while the handle still has the connection, because the failure message
    // needs it after the release.
    const std::string path = pathOf(self.connection.get());
    sqlite3* connection = self.connection.release();
    if (sqlite3_close_v2(connection) == SQLITE_OK) return std::nullopt;
    const std::string failure = "QFTransitableSQLiteDatabase( '" + path + "' ) failed to close for " + reason +
                                " because: " + sqlite3_errmsg(connection);
    HxLua_printf("%s", failure.c_str());
    return failure;
}

int collect(Transitable& self, lua_State*) {
    if (!self.connection) return 0;
    HxLua_printf("QFTransitableSQLiteDatabase was scheduled for GC before it was properly closed: %s\n",
                 pathOf(self.connection.get()).c_str());
    {
        // The inner block ends this use before endConnection takes over the connection.
        const CacheUse use(nullptr, self.connection.get());
        if (!use.refused()) {
            closeConnection(self, "__gc");
            return 0;
        }
    }
    endConnection(std::move(self.connection));
    return 0;
}

int close(Transitable& self, lua_State* L) {
    lua::assertThat(L, lua_gettop(L) == 1, "lua_gettop( L ) == 1");
    if (!self.connection) return 0;
    checkCacheIsFree(L, self.connection.get());
    // The lambda lets the CacheUse go before the error is raised below, since a Lua error may
    // leave the function without running destructors.
    const auto failure = [&] {
        const CacheUse use(L, self.connection.get());
        return closeConnection(self, "explicit close");
    }();
    if (failure) HxLua_errorText(L, "%s", failure->c_str());
    return 0;
}

int path(Transitable& self, lua_State* L) {
    return lua::results(L, self.connection ? pathOf(self.connection.get()) : "<CLOSED DB>");
}

// Builds the object in raw memory at the destination. The source is left with an empty handle, so
// its own collection finds nothing to close.
void moveConnection(void* destination, void* source, size_t, int) {
    new (destination) Transitable(std::move(*static_cast<Transitable*>(source)));
}

const lua::Method kMethods[] = {
    {"__gc", lua::method<collect>},
    {"close", lua::method<close>},
    {"path", lua::method<path>},
    {},
};

}  // namespace

constinit const lua::Class<Transitable> kTransitableClass({.name = "QFTransitableSQLiteDatabase",
                                                           .copy = moveConnection,
                                                           .methods = kMethods});

}  // namespace qf::sqlite
