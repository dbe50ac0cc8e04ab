// Every Lua processor tells the diagnostic log how much memory it uses, whatever its script does.

#pragma once

#include "core/processor/lua_processor.h"

namespace qf {

bool asksForThreadStatistics(const Selector* message);

/// Collects garbage and sends "receiveThreadStats" to the processor whose id is encoded in `recipient`. Bytes that hold
/// no text send nothing.
void sendThreadStatistics(lua_State* L, const LuaProcessor& sender, Bytes recipient);

}  // namespace qf
