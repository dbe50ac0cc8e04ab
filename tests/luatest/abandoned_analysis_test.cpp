// An analysis that is given up stops its file, so that its processor ends. Its own process, so that no other test's
// processors come or go meanwhile.

#include <gtest/gtest.h>
#include <hx/universe.h>

#include "quendal/core.h"
#include "quendal/lua_test.h"
#include "quendal/messaging.h"
#include "support/waiting.h"

namespace qf {
namespace {

TEST(AbandonedAnalysis, EndsItsProcessor) {
    HxQuendalFoundation_init(nullptr);
    HxLua_setModuleFolders("fixtures", "../../host/toolkit");
    const int before = QFMessaging_countActiveProcessors();
    {
        QFLuaTestFileAnalyzer analyzer;
        analyzer.AnalyzeTestFile("Stubborn.lua");
        EXPECT_EQ(analyzer.getErrorMessage(), "Suite parsing has timed out after 12 seconds.");
    }
    EXPECT_TRUE(test::eventually([&] { return QFMessaging_countActiveProcessors() == before; }))
        << QFMessaging_countActiveProcessors() << " processors, " << before << " before";
}

}  // namespace
}  // namespace qf
