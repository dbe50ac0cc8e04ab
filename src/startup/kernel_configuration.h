// What the kernel may ask of the library, and the native switches that it sets.

#pragma once

#include <hx/base.h>

namespace qf {

void installKernelConfigurationCallbacks();

/// `QFConfiguration`: the kernel's configuration table.
int openConfiguration_L(lua_State* L);

}  // namespace qf
