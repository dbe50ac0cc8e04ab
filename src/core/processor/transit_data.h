// Transit data for the library's own use; quendal/transit_data.h describes it.

#pragma once

#include "core/threading/data.h"
#include "quendal/transit_data.h"

namespace qf {

/// The values from `firstIndex` to the top, which stay on the stack. Raises for one that cannot travel.
Ref<Data> packValues(lua_State* L, int firstIndex);

/// Pushes the values of a transit data or of a plain BLONDE stream, and gives their number; none for no data. It makes
/// its own room on the stack, and may raise.
int unpackValues(lua_State* L, Data* data);

}  // namespace qf
