// KSData for the library's own modules. A closed KSData counts as no KSData.

#pragma once

#include "core/lua/binding/cargo.h"
#include "core/lua/binding/values.h"
#include "core/lua/byte_array.h"
#include "quendal/ks_data.h"

namespace qf::lua {

/// Pushes a KSData that holds `data`, of whatever format; nil for no data.
void pushData(lua_State* L, Ref<Data> data);

/// Pushes a KSData with a copy of `bytes`. Raises when there is no memory for that.
void pushData(lua_State* L, Bytes bytes);

/// A cargo of one such KSData, or of nil. Any thread.
Cargo dataCargo(Ref<Data> data);

/// The data of the KSData at `index`, or null. Make a `Ref` of it before running Lua code, which could close the
/// object.
Data* toData(lua_State* L, int index);

/// Its bytes, valid for as long as the object stays open.
std::optional<Bytes> toBytes(lua_State* L, int index);

}  // namespace qf::lua
