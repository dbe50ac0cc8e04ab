// The rapidjson module: Lua values to JSON texts and back.

#include "web/json/lua/classes.h"
#include "web/json/lua/decoder.h"
#include "web/json/lua/encoder.h"
#include "web/json/lua/files.h"
#include "web/json/modules.h"
#include "web/json/reading.h"
#include "web/json/writing.h"

namespace qf::json {
namespace {

// Shared tail of decode and load. Success returns the one value the decoder leaves on top of the
// stack; failure returns nil and a message ending in the reader's offset, as in "... (12)".
template <class SourceEncoding, class Stream>
int decodeStream(lua_State* L, Stream& stream) {
    const int top = lua_gettop(L);
    Decoder decoder(L);
    const auto result = read<SourceEncoding>(stream, decoder);
    if (!result.IsError()) return 1;
    // A text that fails halfway leaves partly built values on the stack, so they are dropped
    // before nil and the message are pushed.
    lua_settop(L, top);
    lua_pushnil(L);
    lua_pushfstring(L, "%s (%d)", messageOf(result), static_cast<int>(result.Offset()));
    return 2;
}

int decode_L(lua_State* L) {
    // The stream reads the Lua string in place and takes a zero byte as its end. The string stays
    // at index 1, which keeps it from being collected while the decoder allocates.
    rapidjson::StringStream stream(luaL_checkstring(L, 1));
    return decodeStream<Utf8>(L, stream);
}

int load_L(lua_State* L) {
    const std::string contents = loadFile(L, luaL_checkstring(L, 1));
    rapidjson::MemoryStream bytes(contents.data(), contents.size());
    // Picks UTF-8, UTF-16 or UTF-32 from the first bytes, and the reader converts to UTF-8. The
    // stream below it goes by size, since UTF-16 and UTF-32 texts are full of zero bytes. Both
    // read from contents, which must outlive them.
    rapidjson::AutoUTFInputStream<unsigned, rapidjson::MemoryStream> stream(bytes);
    return decodeStream<rapidjson::AutoUTF<unsigned>>(L, stream);
}

struct TextOptions : EncoderOptions {
    Layout layout = Layout::compact;
};

// None or nil gives the defaults, and anything else but a table raises. The index must be
// positive, because isSet pushes values that would shift a negative one.
TextOptions checkOptions(lua_State* L, int index) {
    TextOptions options;
    if (lua_isnoneornil(L, index)) return options;
    luaL_checktype(L, index, LUA_TTABLE);

    // isSet leaves each field it reads on the stack; the guard removes them all on return.
    const lua::StackGuard guard(L);
    const auto isSet = [&](const char* name) {
        lua_getfield(L, index, name);
        return lua_toboolean(L, -1) != 0;
    };
    if (isSet("pretty")) options.layout = Layout::pretty;
    options.sortKeys = isSet("sort_keys");
    options.emptyTableAsArray = isSet("empty_table_as_array");
    // Reads the value that isSet has just left on top. Zero is true in Lua, so max_depth = 0
    // counts as set, while a value that is no number leaves the default.
    if (isSet("max_depth") && lua_isnumber(L, -1)) options.maxDepth = saturateTo<int>(lua_tonumber(L, -1));
    return options;
}

// Any standard exception from the encoder, exhausted memory included, reaches Lua as this one
// message.
void encodeFirstArgument(lua_State* L, const TextOptions& options, TextBuffer& out) {
    try {
        write(out, options.layout, [&](auto& writer) { Encoder(L, options, writer).encode(1); });
    } catch (const std::exception&) {
        lua::raise(L, "error while encoding");
    }
}

int encode_L(lua_State* L) {
    TextBuffer out;
    encodeFirstArgument(L, checkOptions(L, 2), out);
    return lua::results(L, out.text());
}

int dump_L(lua_State* L) {
    const TextOptions options = checkOptions(L, 3);
    const char* path = luaL_checkstring(L, 2);
    TextBuffer out;
    // The whole text is built in memory first, so a value that cannot be encoded raises before the
    // file is touched.
    encodeFirstArgument(L, options, out);
    saveFile(L, path, out.text());
    return 0;
}

int null_L(lua_State* L) {
    pushNull(L);
    return 1;
}

// Marks the caller's own table and returns that same table, not a copy; without an argument it
// marks a new one.
template <const Marker& kMarker>
int mark_L(lua_State* L) {
    if (lua_isnoneornil(L, 1)) {
        // An explicit nil occupies index 1, so the stack is emptied for the new table to land
        // there.
        lua_settop(L, 0);
        lua_newtable(L);
    }
    luaL_argcheck(L, lua_istable(L, 1), 1, "optional table excepted");
    lua_settop(L, 1);
    mark(L, 1, kMarker);
    return 1;
}

const luaL_Reg kFunctions[] = {
    {"decode", lua::entry<decode_L>},
    {"encode", lua::entry<encode_L>},
    {"load", lua::entry<load_L>},
    {"dump", lua::entry<dump_L>},
    {"null", lua::entry<null_L>},
    {"object", lua::entry<mark_L<kObjectMarker>>},
    {"array", lua::entry<mark_L<kArrayMarker>>},
    {"Document", classEntry<newDocument_L>},
    {"SchemaDocument", classEntry<newSchemaDocument_L>},
    {"SchemaValidator", classEntry<newSchemaValidator_L>},
    {},
};

}  // namespace

int openRapidJson_L(lua_State* L) {
    lua::pushModule(L, kFunctions);
    lua::setField(L, "_NAME", "rapidjson");
    lua::setField(L, "_VERSION", "scm");
    // The module's null function doubles as the null value: installMarkers pops it, which leaves
    // the module on top to be returned.
    lua_getfield(L, -1, "null");
    installMarkers(L);
    installDocumentClass(L);
    installSchemaClasses(L);
    return 1;
}

}  // namespace qf::json
