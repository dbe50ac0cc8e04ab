// The SQL functions and collations that the library adds to a connection. A statement can outlive the object that
// prepared it, so the connection takes a share in the state that they read. Both functions give SQLite's result code.

#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "sqlite/list_order.h"

namespace qf::sqlite {

/// What `incrementChangeCounter()` gives next; 0 until it has been set.
using ChangeCounter = std::atomic<int64_t>;

/// Adds the word functions, the change counter, the two failing test functions and "i18n_collate".
int addSqlFunctions(sqlite3* connection, std::shared_ptr<ChangeCounter> counter);

/// Adds "custom_string_order", which follows later changes of `order`.
int addListCollation(sqlite3* connection, std::shared_ptr<const ListOrder> order);

}  // namespace qf::sqlite
