#pragma once

#include <exception>
#include <new>

#include "hx/base.h"

namespace hx {

/// Runs the body of a function that Lua called. `lua_pcall` would swallow a C++ exception and its message.
template <class Body>
int guarded(lua_State* L, Body&& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        lua_pushliteral(L, "not enough memory");
    } catch (const std::exception& failure) {
        lua_pushstring(L, failure.what());
    }
    return lua_error(L);
}

}  // namespace hx
