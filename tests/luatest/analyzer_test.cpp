// An analysis that never ends, as a native host that keeps its analyzers sees it. Its own process: the abandoned
// universe goes on spinning until the process ends.

#include <gtest/gtest.h>
#include <hx/universe.h>

#include "quendal/core.h"
#include "quendal/lua_test.h"

namespace qf {
namespace {

TEST(Analyzer, AFileThatNeverLoadsCostsEveryAnalyzerOnlyThatFile) {
    HxQuendalFoundation_init(nullptr);
    HxLua_setModuleFolders("fixtures", "../../host/toolkit");
    QFLuaTestFileAnalyzer stuck, earlier;
    stuck.AnalyzeTestFile("Hang.lua");
    EXPECT_EQ(stuck.getErrorMessage(), "Suite parsing has timed out after 12 seconds.");

    QFLuaTestFileAnalyzer later;
    for (QFLuaTestFileAnalyzer* analyzer : {&earlier, &later, &stuck}) {
        analyzer->AnalyzeTestFile("Clean.lua");
        EXPECT_EQ(analyzer->getErrorMessage(), "");
        EXPECT_EQ(analyzer->getTestFunctionNames(), std::vector<std::string>{"testA"});
    }
}

}  // namespace
}  // namespace qf
