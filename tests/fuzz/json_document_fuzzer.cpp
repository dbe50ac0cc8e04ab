// The input is a JSON pointer, a line end, and a JSON text.

#include <lualib.h>

#include "base/assertion.h"
#include "core/lua/binding/values.h"
#include "web/json/modules.h"

namespace {

// The chunk takes the JSON module and returns the function that checks one input. Encoding and
// writing may fail, as pcall allows, but text that they do produce must be readable again. The
// other calls stand outside pcall, so an error raised by decode, Document or get fails the run.
const char* const kScript = R"lua(
    local json = ...
    return function(input)
        local pointer, text = input:match("^([^\n]*)\n?(.*)$")
        local value = json.decode(text)
        local encoded, again = pcall(json.encode, value, { sort_keys = true, pretty = true })
        assert(not encoded or json.decode(again) ~= nil)

        local document = json.Document(text)
        document:get(pointer)
        -- A long index asks for a huge array, which is slow, and nothing more.
        if not pointer:gsub("%%3", ""):find("%d%d%d%d") and pcall(document.set, document, pointer, value) then
            local written, result = pcall(document.stringify, document)
            assert(not written or document:parse(result))
        end
        document:__gc()
    end
)lua";

// The loaded chunk lies below the module that is opened next, so the call uses up both and leaves
// just the checking function on the stack.
lua_State* stateWithFunction() {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_loadstring(L, kScript);
    qf::json::openRapidJson_L(L);
    lua_call(L, 1, 1);
    return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
    static lua_State* const L = stateWithFunction();
    // The state is shared by all inputs. lua_pcall uses up the function it calls, so it gets a
    // copy and the original stays for the next input.
    lua_pushvalue(L, -1);
    qf::lua::push(L, qf::asBytes(bytes, length));
    if (lua_pcall(L, 1, 0, 0) != 0) qf::failedAssertion(__FILE__, __LINE__, lua_tostring(L, -1));
    return 0;
}
