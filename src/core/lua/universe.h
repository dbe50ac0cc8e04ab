// Preparing universes. The exported part is in quendal/packages.h.

#pragma once

#include <hx/base.h>
#include "quendal/packages.h"

namespace qf::lua {

/// Pops the function on top of the stack and makes it the first that `require` asks.
void prependLoader(lua_State* L);

}  // namespace qf::lua
