#include "core/lua/binding/values.h"
#include "core/lua/blonde.h"

namespace qf {
namespace {

int encode_L(lua_State* L) {
    blonde_encode(L, lua_gettop(L) == 1 ? 1 : BLONDE_TUPLE_FROM(1));
    return 1;
}

int encodeStableOutput_L(lua_State* L) {
    blonde_encode_stable_output(L, 1);
    return 1;
}

int decode_L(lua_State* L) {
    return blonde_decodeString(L, 1);
}

const luaL_Reg kFunctions[] = {
    {"encode", lua::entry<encode_L>},
    {"encode_stable_output", lua::entry<encodeStableOutput_L>},
    {"decode", lua::entry<decode_L>},
    {},
};

}  // namespace

int openBlonde_L(lua_State* L) {
    return lua::pushModule(L, kFunctions);
}

}  // namespace qf
