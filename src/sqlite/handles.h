// Owners of SQLite's objects, and a few of its calls in C++ terms.

#pragma once

#include <sqlite3.h>

#include <optional>
#include <string_view>

#include "base/bytes.h"
#include "base/handle.h"

namespace qf::sqlite {

/// SQLite keeps a closed connection alive until its last statement is finalized.
using ConnectionHandle = Handle<sqlite3, sqlite3_close_v2>;
using StatementHandle = Handle<sqlite3_stmt, sqlite3_finalize>;

/// Keeps other threads out of the connection, if there is one, for as long as the result lives.
inline Handle<sqlite3_mutex, sqlite3_mutex_leave> lockConnection(sqlite3* connection) {
    sqlite3_mutex* mutex = connection ? sqlite3_db_mutex(connection) : nullptr;
    sqlite3_mutex_enter(mutex);
    return Handle<sqlite3_mutex, sqlite3_mutex_leave>(mutex);
}

/// The column as text, valid until the next step; nothing for NULL.
inline std::optional<std::string_view> columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text) return std::nullopt;
    return std::string_view(text, sqlite3_column_bytes(statement, column));
}

/// Binds a BLOB, also when it is empty: SQLite would take a null pointer for NULL.
inline int bindBlob(sqlite3_stmt* statement, int parameter, Bytes bytes, sqlite3_destructor_type lifetime) {
    if (bytes.empty()) return sqlite3_bind_zeroblob(statement, parameter, 0);
    return sqlite3_bind_blob64(statement, parameter, bytes.data(), bytes.size(), lifetime);
}

}  // namespace qf::sqlite
