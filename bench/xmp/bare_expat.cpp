// The yardstick: a Lua function that runs expat over a text, with namespaces and with handlers that do nothing.

#include <expat.h>
#include <hx/kernel.h>

#include "quendal/export.h"

namespace {

int parse_L(lua_State* L) {
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    XML_Parser parser = XML_ParserCreateNS(nullptr, '@');
    XML_SetElementHandler(
        parser, [](void*, const char*, const char**) {}, [](void*, const char*) {});
    XML_SetCharacterDataHandler(parser, [](void*, const char*, int) {});
    lua_pushboolean(L, XML_Parse(parser, text, static_cast<int>(length), true) == XML_STATUS_OK);
    XML_ParserFree(parser);
    return 1;
}

}  // namespace

QF_API int luaopen_BareExpat(lua_State* L) {
    lua_pushcfunction(L, parse_L);
    return 1;
}
