/*
 * Registers the Lua modules under "QFSQLite", runs the caller's callback and then configures
 * SQLite, all once per process.
 */
#include "core/lua/namespace.h"

#include <mutex>

#include "quendal/sqlite.h"
#include "sqlite/data_cache/cache_module.h"
#include "sqlite/database_module.h"
#include "sqlite/engine.h"

using namespace qf;

void QFSQLite_initialize(void (*callback)()) {
    static const luaL_Reg kModules[] = {
        {"KSDataCacheServiceImp", sqlite::luaopen_KSDataCacheServiceImp},
        {"QFSQLiteDatabaseImp", sqlite::luaopen_QFSQLiteDatabaseImp},
        {"QFSQLiteSetLogicImp", luaopen_QFSQLiteSetLogicImp},
        {},
    };
    static std::once_flag once;
    // Concurrent callers wait here for the first to finish; later calls return without running
    // their callback.
    std::call_once(once, [callback] {
        const lua::Namespace registered("QFSQLite", kModules);
        if (callback) callback();
        sqlite::configureEngine();
    });
}
