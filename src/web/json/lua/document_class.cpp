// rapidjson.Document.
//
// Making a Lua value may run finalizers, and reading one may run metamethods; either may close or change the document.
// So a method looks its document up after the last such step, or else holds a share, which keeps the value as it is.

#include "platform/file.h"
#include "web/json/lua/classes.h"
#include "web/json/lua/decoder.h"
#include "web/json/lua/encoder.h"
#include "web/json/lua/files.h"
#include "web/json/reading.h"
#include "web/json/writing.h"

namespace qf::json {
namespace {

Value& documentToChange(lua_State* L) {
    auto& document = kDocumentClass.checkOpen(L, 1);
    if (document.use_count() > 1) document = std::make_shared<Value>(*document, heap);
    return *document;
}

int replaceByParsed(lua_State* L, std::string_view text, ByteOrderMark mark) {
    Value parsed;
    if (const auto result = parse(text, mark, parsed); result.IsError()) {
        lua_pushnil(L);
        pushParseMessage(L, result);
        return 2;
    }
    documentToChange(L) = std::move(parsed);
    return lua::results(L, true);
}

int parse_L(lua_State* L) {
    kDocumentClass.checkOpen(L, 1);
    return replaceByParsed(L, lua::checkStringOrNumber(L, 2), ByteOrderMark::skip);
}

/// A file that cannot be read counts as an empty one.
int parseFile_L(lua_State* L) {
    kDocumentClass.checkOpen(L, 1);
    return replaceByParsed(L, platform::readFile(luaL_checkstring(L, 2)).valueOr({}), ByteOrderMark::refuse);
}

/// A pointer keeps every byte of its text, so that "/n\0m" names the member "n\0m" and never "n".
Pointer checkPointer(lua_State* L, int index) {
    const std::string_view text = lua::checkStringOrNumber(L, index);
    return {text.data(), text.size(), &heap};
}

int get_L(lua_State* L) {
    const std::shared_ptr<const Value> document = kDocumentClass.checkOpen(L, 1);
    const Value* value = find(*document, checkPointer(L, 2));
    if (!value) {
        lua_settop(L, 3);
        return 1;
    }
    Decoder decoder(L);
    if (!value->Accept(decoder)) lua::raise(L, "stack overflow");
    return 1;
}

int set_L(lua_State* L) {
    kDocumentClass.checkOpen(L, 1);
    const Pointer pointer = checkPointer(L, 2);
    if (!pointer.IsValid()) lua::raise(L, "invalid JSON pointer");
    if (pointer.GetTokenCount() > kDeepestNesting) lua::raise(L, kTooDeep);
    Value value = toValue(L, 3, NonFinite::refuse, kDeepestNesting - static_cast<int>(pointer.GetTokenCount()));
    assign(documentToChange(L), pointer, std::move(value));
    return 0;
}

/// The options may be absent, but not nil.
Layout checkLayout(lua_State* L, int index) {
    if (lua_isnone(L, index)) return Layout::compact;
    luaL_checktype(L, index, LUA_TTABLE);
    const lua::StackGuard guard(L);
    lua_getfield(L, index, "pretty");
    return lua_toboolean(L, -1) ? Layout::pretty : Layout::compact;
}

void writeDocument(lua_State* L, Layout layout, TextBuffer& out) {
    if (!writeValue(out, layout, *kDocumentClass.checkOpen(L, 1))) lua::raise(L, kNotFinite);
}

int stringify_L(lua_State* L) {
    kDocumentClass.checkOpen(L, 1);
    TextBuffer out;
    writeDocument(L, checkLayout(L, 2), out);
    return lua::results(L, out.text());
}

int save_L(lua_State* L) {
    kDocumentClass.checkOpen(L, 1);
    const Layout layout = checkLayout(L, 3);
    const char* path = luaL_checkstring(L, 2);
    TextBuffer out;
    writeDocument(L, layout, out);
    saveFile(L, path, out.text());
    return 0;
}

int toString_L(lua_State* L) {
    if (const Value* document = kDocumentClass.check(L, 1).get()) {
        lua_pushfstring(L, "%s (%p)", kDocumentClass.name, document);
    } else {
        lua_pushfstring(L, "%s (closed)", kDocumentClass.name);
    }
    return 1;
}

const luaL_Reg kMethods[] = {
    {"parse", classEntry<parse_L>},
    {"parseFile", classEntry<parseFile_L>},
    {"get", classEntry<get_L>},
    {"set", classEntry<set_L>},
    {"stringify", classEntry<stringify_L>},
    {"save", classEntry<save_L>},
    {"__tostring", classEntry<toString_L>},
    {"__gc", classEntry<close_L<kDocumentClass>>},
    {},
};

}  // namespace

void installDocumentClass(lua_State* L) {
    kDocumentClass.install(L, kMethods);
}

int newDocument_L(lua_State* L) {
    auto document = std::make_shared<Value>();
    if (const auto text = lua::toString(L, 1)) {
        parse(*text, ByteOrderMark::skip, *document);  // A text that does not parse leaves null, and no error.
    } else if (lua_istable(L, 1)) {
        *document = toValue(L, 1, NonFinite::refuse);
    } else if (!lua_isnone(L, 1)) {
        return luaL_typerror(L, 1, "none, string or table");
    }
    return kDocumentClass.push(L, std::move(document));
}

Value toValue(lua_State* L, int index, NonFinite nonFinite, int maxDepth) {
    const EncoderOptions options{.maxDepth = maxDepth,
                                 .finiteOnly = nonFinite == NonFinite::refuse,
                                 .unsupportedType = "value type %s is not a valid json value"};
    return build([&](ValueBuilder& builder) {
        Encoder(L, options, builder).encode(index);
        return true;
    });
}

const char* pushParseMessage(lua_State* L, rapidjson::ParseResult failure) {
    return lua_pushfstring(L, "%s (at Offset %d)", messageOf(failure), static_cast<int>(failure.Offset()));
}

}  // namespace qf::json
