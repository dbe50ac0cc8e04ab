// How the XMP methods fail: they return false, a kind and a message.

#pragma once

#include <hx/kernel.h>

namespace qf::imaging {

/// Pushes those three results for the exception that is being handled. A Lua error is raised again instead.
int pushXmpFailure(lua_State* L, const char* operation);

}  // namespace qf::imaging
