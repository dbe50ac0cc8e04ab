// Protected calls into the toolkit, and cancellation as a Lua error.

#include "core/lua/errors.h"

#include "core/lua/binding/values.h"
#include "quendal/lua_support.h"

using namespace qf;

namespace {

constexpr std::string_view kCancelMarker = "<<<ksl_cancelError>>>";

int isCancelError_L(lua_State* L) {
    return lua::results(L, ksl_isCancelError(L, 1) != 0);
}

const luaL_Reg kFunctions[] = {
    {"throwCancelError", lua::entry<ksl_throwCancelError>},
    {"isCancelError", lua::entry<isCancelError_L>},
    {},
};

}  // namespace

int qf::openLuaErrors_L(lua_State* L) {
    return lua::pushModule(L, kFunctions);
}

int ksl_throwCancelError(lua_State* L) {
    lua::raise(L, kCancelMarker);
}

int ksl_isCancelError(lua_State* L, int index) {
    return lua::toString(L, index).value_or("").find(kCancelMarker) != std::string_view::npos;
}

int ksl_requireAndPcall(lua_State* L, const char* package, const char* function, int argumentCount, int resultCount) {
    lua_getglobal(L, "require");
    lua_pushstring(L, package);
    if (const int status = lua_pcall(L, 1, 1, 0)) return status;

    // A module that returned nothing is `true`, and indexing that would raise outside the protected call.
    const int type = lua::Options(L, -1).pushField(function);
    lua_remove(L, -2);
    if (type != LUA_TFUNCTION) {
        lua_pop(L, 1);
        lua_pushfstring(L, "function \"%s\" not found in package \"%s\"", function, package);
        return LUA_ERRRUN;
    }
    lua_insert(L, -argumentCount - 1);
    return lua_pcall(L, argumentCount, resultCount, 0);
}
