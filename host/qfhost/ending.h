// How the process ends.

#pragma once

#include <hx/base.h>

namespace qfhost {

enum ExitCode { kSuccess = 0, kScriptFailed = 1, kBadUsage = 2 };

/// Runs the shutdown listeners of the caller's universe, if `L` is not NULL, and those of the main universe, if there
/// is one. Then shuts the library down, flushes, and ends the process. Any thread; the first caller's code counts.
[[noreturn]] void endProcess(lua_State* L, int code);

/// For a thread with nothing left to do: another one will end the process.
[[noreturn]] void waitForTheEnd();

}  // namespace qfhost
