#pragma once

#include "quendal/export.h"

namespace qf::luatest {

/// Opens `QFRxNativeObservableExamples`: observables with known events, which exercise the exported senders.
int luaopen_QFRxNativeObservableExamples(lua_State* L);

}  // namespace qf::luatest
