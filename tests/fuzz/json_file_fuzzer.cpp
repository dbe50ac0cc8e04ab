// The input is a file for `load`, in any of its encodings.

#include <sys/mman.h>
#include <unistd.h>

#include "base/assertion.h"
#include "core/lua/binding/values.h"
#include "web/json/modules.h"

namespace {

lua_State* stateWithLoad() {
    lua_State* L = luaL_newstate();
    qf::json::openRapidJson_L(L);
    lua_getfield(L, -1, "load");
    return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
    static lua_State* const L = stateWithLoad();
    // One memory file serves all inputs. It is cut to nothing first, or a short input would keep
    // the tail of a longer one before it.
    static const int file = memfd_create("input", 0);
    if (ftruncate(file, 0) != 0 || pwrite(file, bytes, length, 0) != static_cast<ssize_t>(length)) std::abort();

    lua_pushvalue(L, -1);
    // `load` wants a path, and this one leads to the memory file.
    lua_pushfstring(L, "/proc/self/fd/%d", file);
    // Bad JSON may make `load` report failure in its results, but a raised error ends the run.
    if (lua_pcall(L, 1, 0, 0) != 0) qf::failedAssertion(__FILE__, __LINE__, lua_tostring(L, -1));
    return 0;
}
