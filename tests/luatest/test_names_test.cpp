#include "luatest/test_names.h"

#include <gtest/gtest.h>

namespace qf::luatest {
namespace {

TEST(TestNames, SetTheTimeout) {
    const std::pair<const char*, double> cases[] = {
        {"testFetch", 30},
        {"testFetch_testNightly", 60},
        {"testFetch_testTimeOut", 60},
        {"testFetch_testTimeOut_5", 5},
        {"testFetch_testTimeOut_45_testNightly", 45},
        {"testFetch_testNightly_testTimeOut", 120},
        {"testFetch_testTimeOut_soon", 60},
        {"testFetch_testTimeOut_0", 60},
        {"testFetch_testTimeOut_-3", 60},
    };
    for (const auto& [name, seconds] : cases) EXPECT_EQ(phaseTimeout(name), seconds) << name;
}

TEST(TestNames, PlaceATestInTheSuitesOfItsSuffixes) {
    EXPECT_TRUE(isInSuites("testLoad_testNightly_testSlow", {"Slow"}));
    EXPECT_FALSE(isInSuites("testLoad_testNightly_testSlow", {"Load", "Nightly_test", "Standard"}));
    EXPECT_FALSE(isInSuites("testFetch_testTimeOut_5", {"Standard"}));
    EXPECT_FALSE(isInSuites("testFetch", {"Fetch", "Stand"}));
}

}  // namespace
}  // namespace qf::luatest
