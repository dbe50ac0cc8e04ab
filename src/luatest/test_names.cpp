/*
 * Reads a test's suites and time-out out of its name, by plain, case-sensitive searches for
 * "_test" suffixes.
 */
#include "luatest/test_names.h"

#include <algorithm>
#include <cstdlib>

namespace qf::luatest {
namespace {

constexpr std::string_view kPrefix = "test";
constexpr std::string_view kSuffixStart = "_test";
constexpr std::string_view kTimeOutSuffix = "_testTimeOut";
constexpr double kStandardSeconds = 30;
constexpr double kNightlySeconds = 60;

}  // namespace

bool isTestName(std::string_view key) {
    return key.starts_with(kPrefix) && key != kPrefix;
}

bool isInSuites(std::string_view name, const std::vector<std::string>& suites) {
    size_t start = name.find(kSuffixStart);
    if (start == std::string_view::npos) return std::find(suites.begin(), suites.end(), "Standard") != suites.end();
    // "testLoad_testNightly_testTimeOut_45" is cut into "testNightly" and "testTimeOut_45". The
    // suite "Nightly" occurs in the first, so the search stops there.
    while (start != std::string_view::npos) {
        name.remove_prefix(start + 1);
        start = name.find(kSuffixStart);
        const std::string_view suffix = name.substr(0, start);
        for (const std::string& suite : suites) {
            if (suffix.find(suite) != std::string_view::npos) return true;
        }
    }
    return false;
}

double phaseTimeout(const std::string& name) {
    const double seconds = name.find("_testNightly") != std::string::npos ? kNightlySeconds : kStandardSeconds;
    const size_t suffix = name.find(kTimeOutSuffix);
    if (suffix == std::string::npos) return seconds;
    // Skips one separator after the suffix. For "testLoad_testTimeOut_45" the number starts at 8 +
    // 12 + 1 = 21 and gives 45. A name that ends with the suffix would put the start past its end,
    // so it is capped; `strtol` then finds nothing and gives 0, and the standard 30 becomes 60.
    const size_t number = std::min(suffix + kTimeOutSuffix.size() + 1, name.size());
    const long given = std::strtol(name.c_str() + number, nullptr, 10);
    return given > 0 ? static_cast<double>(given) : 2 * seconds;
}

}  // namespace qf::luatest
