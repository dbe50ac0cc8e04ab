// The user's script, and what it sees of the host.

#pragma once

#include <hx/base.h>

#include <string>
#include <vector>

namespace qfhost {

/// Gives every universe the modules `HxHost` and `HxProcessUtils`. Call it once, before any universe is made.
void registerHostModules(std::vector<std::string> arguments);

/// Runs the script in `L`. Returns only if the script has asked to stay alive; otherwise the process ends.
void runScript(lua_State* L, const std::string& path);

/// Runs the script in a Lua message processor of its own.
[[noreturn]] void runInProcessor(std::string path);

}  // namespace qfhost
