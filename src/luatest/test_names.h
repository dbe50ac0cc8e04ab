// What the name of a test says about it: "testLoad_testNightly_testTimeOut_45".

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qf::luatest {

bool isTestName(std::string_view key);

/// A name without "_test" suffixes is in "Standard"; any other is in each suite whose name occurs in a suffix.
bool isInSuites(std::string_view name, const std::vector<std::string>& suites);

/// In seconds: 30, or 60 with "_testNightly". "_testTimeOut" doubles that, unless a positive number follows it.
double phaseTimeout(const std::string& name);

}  // namespace qf::luatest
