// Files that one analyzer lists one after another share its universe, and each is listed as though it came first.

#include <gtest/gtest.h>
#include <hx/universe.h>

#include "quendal/core.h"
#include "quendal/lua_test.h"

namespace qf {
namespace {

TEST(SharedListing, AFileFindsNoHookThatAnEarlierOneLeft) {
    HxQuendalFoundation_init(nullptr);
    HxLua_setModuleFolders("fixtures", "../../host/toolkit");
    QFLuaTestFileAnalyzer analyzer;
    for (const char* file : {"LeavesHook.lua", "RestoresHook.lua", "PlainDebugHooks.lua"}) {
        analyzer.AnalyzeTestFile(file);
        EXPECT_EQ(analyzer.getErrorMessage(), "") << file;
        EXPECT_EQ(analyzer.getTestFunctionNames().size(), 1U) << file;
    }
}

}  // namespace
}  // namespace qf
