#pragma once

#include <optional>
#include <string>

#include "core/lua/binding/registry.h"

namespace qf::sqlite {

/// A failure of SQLite, copied out of it: the handlers may run SQL or close the connection.
struct Failure {
    int code;
    std::string path;
    /// Nothing when there is no connection.
    std::optional<std::string> message;
    /// The SQL, or the name of the operation.
    std::string sql;
};

/// The Lua functions that hear of one database's failures. They live in the registry until `clear`.
class ErrorHandlers {
public:
    /// Both keep the value at `index`, and give whether it replaces an earlier one.
    bool installTable(lua_State* L, int index) { return replace(L, &table_, index); }
    bool setFatalHook(lua_State* L, int index) { return replace(L, &fatalHook_, index); }

    void clear(lua_State* L);

    /// Tells the handlers and raises. It returns only if a handler of fatal errors chooses to.
    void report(lua_State* L, const Failure& failure) const;

    /// Raises nothing.
    void reportFailedClose(lua_State* L, const Failure& failure) const;

private:
    static bool replace(lua_State* L, const void* key, int index);
    bool callHandler(lua_State* L, const char* name, const Failure& failure) const;
    bool pushHandler(lua_State* L, const char* name) const;
    void reportFatal(lua_State* L, const Failure& failure) const;

    lua::RegistryKey table_;
    lua::RegistryKey fatalHook_;
};

}  // namespace qf::sqlite
