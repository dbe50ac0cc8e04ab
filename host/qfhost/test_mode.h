#pragma once

#include <string>
#include <vector>

namespace qfhost {

/// `qfhost --test`: runs the tests of each file and prints their outcomes. Gives the exit code, which is 0 only when a
/// test ran and none failed. The library must have been started.
int runTests(const std::vector<std::string>& files);

}  // namespace qfhost
