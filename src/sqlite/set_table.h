// The virtual-table module "QFSQLite_SetTable", through which SQL reads a set as a table with the one column `id`.

#pragma once

#include <sqlite3.h>

#include <map>
#include <mutex>
#include <string>

#include "sqlite/result_set.h"

namespace qf::sqlite {

/// The sets that the tables of one connection can name. The connection owns it, until it closes.
class QFSQLiteSetModuleState {
public:
    /// Adds the module to the connection. Gives null when it is there already, or when SQLite refuses.
    static QFSQLiteSetModuleState* install(sqlite3* connection);

    /// Null when the module was never added to the connection.
    static QFSQLiteSetModuleState* of(sqlite3* connection);

    /// Keeps the set, and gives the name by which CREATE VIRTUAL TABLE finds it.
    std::string add(Ref<ResultSet> set);

    /// A new, empty set for an unknown name.
    Ref<ResultSet> find(const std::string& name);

private:
    std::mutex mutex_;
    std::map<std::string, Ref<ResultSet>> sets_;
};

}  // namespace qf::sqlite
