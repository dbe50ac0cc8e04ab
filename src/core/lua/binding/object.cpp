#include "core/lua/binding/object.h"

#include "core/lua/binding/registry.h"
#include "quendal/lua_support.h"

namespace qf::lua {

void willClose(lua_State* L, int index) {
    static RegistryKey key;
    const int object = absoluteIndex(L, index);
    ksl_pushCachedLuaFunction(L, &key, "QFCloseSupport", "willClose");
    lua_pushvalue(L, object);
    lua_call(L, 1, 0);
}

}  // namespace qf::lua
