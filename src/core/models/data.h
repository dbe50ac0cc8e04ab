// The data that models carry.

#pragma once

#include "core/models/interfaces.h"

namespace qf::models {

using ModelData = Owned<QFModels_Data>;

/// Empty for NULL.
ModelData textData(const char* text);

/// The values from `firstIndex` to the top, as transit data; empty when there are none. Raises for a value that cannot
/// travel.
ModelData dataOfValues(lua_State* L, int firstIndex);

/// Pushes the values of any data, or none for NULL, and gives their number. May raise.
int pushValues(lua_State* L, QFModels_Data* data);

}  // namespace qf::models
