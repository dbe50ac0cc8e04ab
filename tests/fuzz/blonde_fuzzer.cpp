// Any bytes are either refused with a Lua error or decoded; and what was decoded encodes to the same size after another
// trip.

#include <cstdlib>
#include <string>

#include "base/handle.h"
#include "core/lua/binding/values.h"
#include "core/lua/blonde.h"

using namespace qf;

namespace {

void pushBytes(lua_State* L, void*, const void* bytes, size_t length) {
    lua::push(L, asBytes(bytes, length));
}

/// Empties the stack and gives the stream of its values.
std::string encodeStack(lua_State* L) {
    blonde_encode_stable_output(L, BLONDE_TUPLE_FROM(1));
    std::string stream(lua::checkString(L, -1));
    lua_settop(L, 0);
    return stream;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
    blonde::decodeText({bytes, length});

    const Handle<lua_State, lua_close> state(luaL_newstate());
    lua_State* L = state.get();
    static_cast<void>(lua::protect(L, [&] {
        if (blonde_decodeDataWithOptions(L, bytes, length, pushBytes, nullptr) != lua_gettop(L)) std::abort();
        const std::string stream = encodeStack(L);
        blonde_decodeDataWithOptions(L, stream.data(), stream.size(), nullptr, nullptr);
        if (encodeStack(L).size() != stream.size()) std::abort();
    }));
    return 0;
}
