/* SQLite storage: the namespace "QFSQLite", and native access to the rows of a statement. */

#ifndef QUENDAL_SQLITE_H
#define QUENDAL_SQLITE_H

#include "quendal/export.h"

struct sqlite3_stmt;

/**
 * Registers the namespace and its Lua modules, calls `callback` (unless NULL), then gives SQLite its allocator. All
 * this happens once: after an earlier call, or after `HxQuendalFoundation_init`, the callback is not called.
 */
QF_API void QFSQLite_initialize(void (*callback)(void));

/** Reads the current row with SQLite's column functions. It must not step, reset or finalize the statement. */
typedef void (*QFSQLiteRowCallback)(struct sqlite3_stmt* statement, void* user);

/**
 * Runs the statement object at `index` to its end, then resets it; its bindings stay. Failures raise Lua errors, so
 * call this from a function that Lua called. Gives 1, or 0 for a failure that the database's fatal handler swallowed.
 */
QF_API int QFSQLite_processQuery(struct lua_State* L, int index, QFSQLiteRowCallback rowCallback, void* user);

/** Opens the Lua module `QFSQLiteSetLogicImp`. */
QF_API int luaopen_QFSQLiteSetLogicImp(struct lua_State* L);

#endif
