#pragma once

#include "hx/base.h"

namespace hx {

/// Replaces the search paths that Lua was built with by the host's, and defines `import`.
void installModuleSearch(lua_State* L);

}  // namespace hx
