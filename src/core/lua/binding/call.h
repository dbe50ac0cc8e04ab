// Crossing between Lua and C++.
//
// A Lua error is a C++ exception of Lua's own type, so destructors run when Lua raises. Never `catch (...)` around a
// Lua call: that eats the error. Any other exception must become a Lua error before it reaches `lua_pcall`.

#pragma once

#include <hx/kernel.h>

#include <exception>
#include <string>
#include <string_view>

namespace qf::lua {

/// Raises `message` after the caller's position, as `luaL_error` does, but formats nothing and is known not to return.
[[noreturn]] void raise(lua_State* L, std::string_view message);

/// Raises the program error "Assertion failed: " and `expression`, unless `holds`.
inline void assertThat(lua_State* L, bool holds, const char* expression) {
    if (!holds) HxLua_errorText(L, "Assertion failed: %s", expression);
}

/// Raises the exception's text.
[[noreturn]] void raise(lua_State* L, const std::exception& failure);

/// Wraps every `lua_CFunction` that is handed to Lua: a `std::exception` becomes a Lua error.
template <lua_CFunction function>
int entry(lua_State* L) {
    try {
        return function(L);
    } catch (const std::exception& failure) {
        raise(L, failure);
    }
}

namespace detail {
template <class Body>
int runBody_L(lua_State* L) {
    Body& body = *static_cast<Body*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    body();
    return 0;
}
}  // namespace detail

/// Runs `body()` in protected mode, on a fresh, empty stack frame of `L`. Gives 0, or Lua's status with the error value
/// pushed. This is how code that Lua did not call may use a state: an unprotected error would end the process.
template <class Body>
[[nodiscard]] int protect(lua_State* L, Body body) {
    return lua_cpcall(L, entry<detail::runBody_L<Body>>, &body);
}

/// The error value on top of the stack as text, whatever its type. Runs no Lua code and pops nothing.
std::string errorText(lua_State* L);

/// Sets the stack back to its present height when the scope ends normally.
class [[nodiscard]] StackGuard {
public:
    explicit StackGuard(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;
    ~StackGuard() {
        // While an error unwinds, its value is on top and the frame may be another function's.
        if (std::uncaught_exceptions() == exceptions_) lua_settop(L_, top_);
    }

private:
    lua_State* L_;
    int top_;
    int exceptions_ = std::uncaught_exceptions();
};

}  // namespace qf::lua
