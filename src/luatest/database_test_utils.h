#pragma once

#include "quendal/export.h"

namespace qf::luatest {

/// Opens `QFSQLiteDatabaseTestUtils`: a probe of `QFSQLite_processQuery`.
int luaopen_QFSQLiteDatabaseTestUtils(lua_State* L);

}  // namespace qf::luatest
