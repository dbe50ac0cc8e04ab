#pragma once

#include <hx/base.h>

#include <functional>

namespace qfhost {

/// Runs `body` on a fresh stack frame of `L`. When it raises, the message and a traceback go to standard error and the
/// result is false.
bool runProtected(lua_State* L, const std::function<void()>& body);

}  // namespace qfhost
