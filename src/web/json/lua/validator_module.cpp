// The QFJsonValidatorImp module: the library's own validator, for Lua.

#include "core/lua/binding/object.h"
#include "web/json/modules.h"
#include "web/json/validator/validator.h"

namespace qf::json {
namespace {

struct QFjsonValidator {
    std::unique_ptr<QFJsonSchemaNode> schema;
};

// Leaves a list counted from 1 on the stack. It uses the result up: nextError moves to an error
// before its description and path are read. An empty result gives an empty list.
void pushErrors(lua_State* L, std::optional<QFJsonValidationResult>& result) {
    lua_newtable(L);
    for (int count = 1; result && result->nextError(); ++count) {
        lua_createtable(L, 0, 2);
        lua::setField(L, "description", result->errorDescription());
        lua::setField(L, "path", result->errorPath());
        lua_rawseti(L, -2, count);
    }
}

int validate_L(QFjsonValidator& self, lua_State* L) {
    // Null for a text that is not JSON, which is reported below as "jsonError" without an errors
    // field. Declared before the result, the document also outlives it.
    const auto document = parseDocument(lua::checkString(L, 2));
    auto result = validate(self.schema.get(), document.get());
    if (isValid(result)) return lua::results(L, nullptr);

    lua_newtable(L);
    lua::setField(L, "type", document ? "validationError" : "jsonError");
    if (document) {
        pushErrors(L, result);
        lua_setfield(L, -2, "errors");
    }
    return 1;
}

int toString_L(QFjsonValidator&, lua_State* L) {
    return lua::results(L, "QFjsonValidator");
}

// Declared ahead because kClass names it as constructor while its body needs kClass.
int createForSchema_L(lua_State* L);

const lua::Method kMethods[] = {
    {"__gc", lua::reset<QFjsonValidator>},
    {"__tostring", lua::method<toString_L>},
    {"validate", lua::method<validate_L>},
    {},
};
const lua::Class<QFjsonValidator> kClass({.name = "QFjsonValidator",
                                          .constructor = lua::constructor<createForSchema_L>,
                                          .methods = kMethods});

int createForSchema_L(lua_State* L) {
    void* payload = HxDirectObject_checkPushAllocToLua(L, &kClass);
    if (!payload) lua::raise(L, "Can not allocate native validator object");
    // Constructed at once, so that __gc finds a real object even if a later step raises.
    auto& validator = *new (payload) QFjsonValidator;
    // The new object takes the place of the first argument, so the count still matches the call:
    // two arguments become three slots, then two again.
    lua_replace(L, 1);
    if (lua_gettop(L) != 2) lua::raise(L, "wrong number of arguments to createForSchema (schema string expected)");

    // The test for null matters: compileSchema turns a null document into an empty schema, so
    // malformed text would be accepted. As it is, malformed text and an invalid schema both leave
    // the pointer null and raise below.
    if (const auto document = parseDocument(lua::checkString(L, 2))) validator.schema = compileSchema(document.get());
    if (!validator.schema) lua::raise(L, "error parsing schema");
    lua_settop(L, 1);
    return 1;
}

}  // namespace

int openJsonValidator_L(lua_State* L) {
    lua_newtable(L);
    kClass.pushConstructor(L);
    lua_setfield(L, -2, "createForSchema");
    return 1;
}

}  // namespace qf::json
