#pragma once

#include <hx/kernel.h>

#include <string>

#include "quendal/core.h"

namespace qf::test {

/// The library's main universe, for one test. Converts to its state.
class MainUniverse {
public:
    explicit MainUniverse(const char* script = nullptr) : L_(QFCore_createMainUniverse(script)) {}
    MainUniverse(const MainUniverse&) = delete;
    MainUniverse& operator=(const MainUniverse&) = delete;
    ~MainUniverse() { HxLuaUniverse_close(HxLuaState_getUniverse(L_)); }

    operator lua_State*() const { return L_; }

    /// The error that the source raises; empty when it raises none.
    std::string errorOf(const char* source) const { return luaL_dostring(L_, source) ? lua_tostring(L_, -1) : ""; }

private:
    lua_State* L_;
};

}  // namespace qf::test
