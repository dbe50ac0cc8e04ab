#pragma once

#include <cstdint>

#include "quendal/export.h"

namespace qf::lua {

/// Has `relieve` called whenever the native memory reported for this universe adds up to a reason to collect.
void setMemoryPressureHandler(lua_State* L, void (*relieve)(lua_State*));

/// `ksl_adjustMemoryPressure` for a size of any magnitude.
void addMemoryPressure(lua_State* L, uint64_t bytes);

}  // namespace qf::lua
