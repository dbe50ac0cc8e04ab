#pragma once

#include <gtest/gtest.h>
#include <hx/kernel.h>

#include <string>

#include "core/lua/binding/call.h"

namespace qf::test {

/// A universe with the standard libraries, for one test. Converts to its state.
class LuaState {
public:
    LuaState() : L_(luaL_newstate()), universe_(HxLuaUniverse_attachToLuaState(L_, 0, nullptr, "test")) {}
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;
    ~LuaState() { HxLuaUniverse_close(universe_); }

    operator lua_State*() const { return L_; }

    /// Runs Lua source, leaving its results on the stack: `EXPECT_TRUE(L.run("assert(x == 1)"))`.
    testing::AssertionResult run(const char* source) const {
        if (luaL_dostring(L_, source) == 0) return testing::AssertionSuccess();
        return testing::AssertionFailure() << takeError();
    }

    /// The text of the Lua error that `body` raises on an empty stack frame, or "" when it raises none.
    template <class Body>
    std::string errorOf(Body body) const {
        return lua::protect(L_, body) == 0 ? "" : takeError();
    }

private:
    std::string takeError() const {
        std::string text = lua::errorText(L_);
        lua_pop(L_, 1);
        return text;
    }

    lua_State* L_;
    HxLuaUniverse* universe_;
};

}  // namespace qf::test
