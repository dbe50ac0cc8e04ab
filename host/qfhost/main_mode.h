#pragma once

#include <string>

namespace qfhost {

/// Opens the main universe on the calling thread, and runs the script there on the main loop.
[[noreturn]] void runInMainUniverse(const std::string& path);

}  // namespace qfhost
