// The classes of the rapidjson module: Document, SchemaDocument and SchemaValidator.

#pragma once

#include "web/json/document.h"
#include "web/json/lua/shared_class.h"

namespace qf::json {

inline constexpr SharedClass<Value> kDocumentClass{"rapidjson.Document"};

void installDocumentClass(lua_State* L);
void installSchemaClasses(lua_State* L);

// The constructors, to be wrapped in `classEntry`.
int newDocument_L(lua_State* L);
int newSchemaDocument_L(lua_State* L);
int newSchemaValidator_L(lua_State* L);

/// Whether a copy may hold NaN and the infinities, which no JSON text can.
enum class NonFinite { refuse, keep };

/// A copy of the Lua value at the absolute `index`, with tables nested at most `maxDepth` deep. Raises.
Value toValue(lua_State* L, int index, NonFinite nonFinite, int maxDepth = kDeepestNesting);

/// Pushes the message for a text that did not parse into a document, and gives it.
const char* pushParseMessage(lua_State* L, rapidjson::ParseResult failure);

}  // namespace qf::json
