// The Lua modules for diagnostics.

#pragma once

#include "quendal/logging.h"

namespace qf {

/// `QFLoggerImp`: debug output and tracebacks, on standard error.
int openLogger_L(lua_State* L);
/// `QFFileLogger`: lines in log files.
int openFileLogger_L(lua_State* L);
/// `QFDiagnosticLogNative`: requests that go to every processor.
int openDiagnosticLog_L(lua_State* L);

}  // namespace qf
