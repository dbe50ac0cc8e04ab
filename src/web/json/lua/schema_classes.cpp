// rapidjson.SchemaDocument and rapidjson.SchemaValidator. A validator is one more share in the compiled schema, so it
// outlives the object that it was made from.

#include "web/json/draft4/schema.h"
#include "web/json/lua/classes.h"

namespace qf::json {
namespace {

// Both classes hold the same native type, so only the metatable name tells a schema from a
// validator.
constexpr SharedClass<const draft4::Schema> kSchemaClass{"rapidjson.SchemaDocument"};
constexpr SharedClass<const draft4::Schema> kValidatorClass{"rapidjson.SchemaValidator"};

int pushSchema(lua_State* L, const Value& source) {
    // The schema is compiled before push creates the userdata, so a failure here leaves no object
    // behind.
    return kSchemaClass.push(L, std::make_shared<draft4::Schema>(source));
}

Value parseSchema(lua_State* L, std::string_view text) {
    Value source;
    const auto result = parse(text, ByteOrderMark::skip, source);
    if (result.IsError()) lua::raise(L, pushParseMessage(L, result));
    return source;
}

// Returns true alone, or false with a message naming the violated keyword and its place. Either
// object raises if it has been closed.
int validate_L(lua_State* L) {
    // Copies the share, so the schema stays alive for the whole check.
    const auto schema = kValidatorClass.checkOpen(L, 1);
    const auto violation = schema->check(*kDocumentClass.checkOpen(L, 2));
    if (!violation) return lua::results(L, true);
    return lua::results(L, false,
                        "invalid \"" + violation->keyword + "\" in docuement at pointer \"" + violation->pointer + '"');
}

const luaL_Reg kSchemaMethods[] = {{"__gc", classEntry<close_L<kSchemaClass>>}, {}};
const luaL_Reg kValidatorMethods[] = {
    {"validate", classEntry<validate_L>},
    {"__gc", classEntry<close_L<kValidatorClass>>},
    {},
};

}  // namespace

// Must run before any object is pushed, since push and check look the metatables up by name.
void installSchemaClasses(lua_State* L) {
    kSchemaClass.install(L, kSchemaMethods);
    kValidatorClass.install(L, kValidatorMethods);
}

int newSchemaDocument_L(lua_State* L) {
    // True only for a missing argument; an explicit nil does not take this branch.
    if (lua_isnone(L, 1)) return pushSchema(L, Value());
    if (const auto text = lua::toString(L, 1)) return pushSchema(L, parseSchema(L, *text));
    if (lua_istable(L, 1)) return pushSchema(L, toValue(L, 1, NonFinite::keep));
    if (kDocumentClass.isAt(L, 1)) return pushSchema(L, *kDocumentClass.checkOpen(L, 1));
    return luaL_typerror(L, 1, "none, string, table or rapidjson.Document");
}

int newSchemaValidator_L(lua_State* L) {
    // push takes its share by value, so this copies a pointer and compiles nothing again.
    return kValidatorClass.push(L, kSchemaClass.checkOpen(L, 1));
}

}  // namespace qf::json
