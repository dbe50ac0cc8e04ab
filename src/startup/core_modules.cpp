#include "startup/core_modules.h"

#include "core/lua/binding/values.h"
#include "core/lua/blonde.h"
#include "core/lua/errors.h"
#include "quendal/capabilities.h"
#include "startup/kernel_configuration.h"

namespace qf {
namespace {

int openSample_L(lua_State* L) {
    lua_newtable(L);
    lua::setField(L, "hello", "world");
    return 1;
}

}  // namespace

const luaL_Reg kCoreModules[] = {
    {"blondeImp", lua::entry<openBlonde_L>},
    {"KSLuaErrors", lua::entry<openLuaErrors_L>},
    {"sample.native", lua::entry<openSample_L>},
    {"QFConfiguration", lua::entry<openConfiguration_L>},
    {"QFCapabilitiesImp", lua::entry<QFCapabilitiesImp_createNamespace>},
    {},
};

}  // namespace qf
