/*
 * Converts single values between SQLite and Lua, choosing the conversion by the type found on the
 * giving side. Text and bytes are copied in both directions, so neither side depends on how long
 * the other keeps its memory.
 */
#include "sqlite/values.h"

#include <new>

#include "core/lua/ks_data.h"
#include "sqlite/handles.h"

namespace qf::sqlite {
namespace {

void pushText(lua_State* L, sqlite3_value* value) {
    // The text is fetched before its length, because the fetch may convert the value and change
    // its size. The explicit length preserves embedded zeros.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    if (!text) throw std::bad_alloc();
    lua_pushlstring(L, text, sqlite3_value_bytes(value));
}

void pushBlob(lua_State* L, sqlite3_value* value) {
    const void* bytes = sqlite3_value_blob(value);
    const int size = sqlite3_value_bytes(value);
    // SQLite gives a null pointer for an empty blob as well, so null means failure only when the
    // size is above zero.
    if (!bytes && size > 0) throw std::bad_alloc();
    Ref<Data> copy = copyByteArray(asBytes(bytes, size));
    lua::assertThat(L, copy != nullptr, "userData");
    lua::pushData(L, std::move(copy));
}

}  // namespace

void pushColumn(lua_State* L, sqlite3_stmt* statement, int column) {
    // Each of SQLite's column functions locks the connection again; those of a value do not.
    sqlite3_value* value = sqlite3_column_value(statement, column);
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
        // Integers go through a double and are exact up to 2^53: 9007199254740993 arrives as
        // 9007199254740992.
        case SQLITE_FLOAT: return lua_pushnumber(L, sqlite3_value_double(value));
        case SQLITE_TEXT: return pushText(L, value);
        case SQLITE_BLOB: return pushBlob(L, value);
        default: return lua_pushnil(L);
    }
}

int bindValue(lua_State* L, int index, sqlite3_stmt* statement, int parameter) {
    switch (lua_type(L, index)) {
        case LUA_TNONE:
        case LUA_TNIL: return sqlite3_bind_null(statement, parameter);
        case LUA_TBOOLEAN: return sqlite3_bind_int(statement, parameter, lua_toboolean(L, index));
        case LUA_TNUMBER: return sqlite3_bind_double(statement, parameter, lua_tonumber(L, index));
        case LUA_TSTRING: {
            size_t length = 0;
            const char* text = lua_tolstring(L, index, &length);
            // SQLite makes its own copy, since Lua may collect the string while the binding is
            // still in use.
            return sqlite3_bind_text64(statement, parameter, text, length, SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        default: break;
    }
    if (const auto bytes = lua::toBytes(L, index)) return bindBlob(statement, parameter, *bytes, SQLITE_TRANSIENT);
    constexpr const char* kIllegalType = "QFSQLiteStatement:bind() - illegal data type used as value";
    HxLua_dumpTraceback(L, kIllegalType);
    HxLua_throwProgramError(L, kIllegalType);
}

}  // namespace qf::sqlite
