// What JSON has and Lua lacks: a null that a table can hold, and a difference between arrays and objects.

#pragma once

#include "core/lua/binding/call.h"

namespace qf::json {

/// A kind of JSON container, and the metatable that marks a table as one.
struct Marker {
    const char* metatable;
    const char* jsonType;
};

inline constexpr Marker kObjectMarker{"json.object", "object"};
inline constexpr Marker kArrayMarker{"json.array", "array"};

/// Makes the marker metatables of this universe, and pops the value that is to be its null.
void installMarkers(lua_State* L);

void pushNull(lua_State* L);

// These take absolute indexes, and need two free stack slots.

bool isNull(lua_State* L, int index);

/// A table with a metatable of its own keeps it, and the mark then applies to all tables that share it.
void mark(lua_State* L, int table, const Marker& marker);

/// An unmarked table is an array when it has a length.
bool isArray(lua_State* L, int table, bool emptyTableAsArray);

}  // namespace qf::json
