// The debugger that the library opens when the host has none. Safe on any thread.

#pragma once

#include <hx/runtime.h>
#include "quendal/core.h"

namespace qf {

void openOwnDebugger(const char* name);
void terminateOwnDebugger();

/// NULL unless one is open. `QFCore_getHxKernelDebugger` prefers the host's.
KrDebugger* ownDebugger();

}  // namespace qf
