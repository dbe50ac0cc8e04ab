#include "startup/load_file_step.h"

#include "core/lua/universe.h"
#include "quendal/lua_support.h"

namespace qf {
namespace {

constexpr int kModuleName = 1;
constexpr int kNamesBeingLoaded = lua_upvalueindex(1);

bool isBeingLoaded(lua_State* L) {
    lua_pushvalue(L, kModuleName);
    lua_rawget(L, kNamesBeingLoaded);
    const bool marked = lua_toboolean(L, -1);
    lua_pop(L, 1);
    return marked;
}

void setBeingLoaded(lua_State* L, bool marked) {
    lua_pushvalue(L, kModuleName);
    lua_pushboolean(L, marked);
    lua_rawset(L, kNamesBeingLoaded);
}

int loadThroughLoadFile_L(lua_State* L) {
    const char* file = lua_pushfstring(L, "%s.lua", luaL_checkstring(L, kModuleName));
    // `QFCore_loadFile` requires the same name, and that search is left to the other loaders.
    if (isBeingLoaded(L)) return 0;

    setBeingLoaded(L, true);
    const int status = QFCore_loadFile(L, file);
    setBeingLoaded(L, false);
    // A failure is raised: given as a message, it would let the other loaders run the broken module once more.
    if (status != 0) lua_error(L);
    ksl_pushConstantFunction(L);
    return 1;
}

int installLoader_L(lua_State* L) {
    lua_newtable(L);
    lua_pushcclosure(L, loadThroughLoadFile_L, 1);
    lua::prependLoader(L);
    return 0;
}

}  // namespace

void addLoadFileToRequire() {
    static constexpr ksl_InitStep kSteps[] = {
        {"add QFCore_loadFile to standard require", installLoader_L},
        {},
    };
    ksl_addInitSteps(kSteps);
}

}  // namespace qf
