// An analysis that never ends, as a native host that keeps its analyzers sees it.

#include <gtest/gtest.h>
#include <hx/universe.h>

#include <thread>

#include "core/lua/binding/values.h"
#include "quendal/core.h"
#include "quendal/lua_test.h"
#include "quendal/packages.h"
#include "support/waiting.h"

namespace qf {
namespace {

test::Channel<bool>& started() {
    static auto& channel = *new test::Channel<bool>;
    return channel;
}

int openStarted_L(lua_State* L) {
    const luaL_Reg functions[] = {{"now", [](lua_State*) { return started().put(true), 0; }}, {}};
    return lua::pushModule(L, functions);
}

TEST(Analyzer, AFileThatNeverLoadsCostsOnlyItself) {
    static const luaL_Reg kModules[] = {{"Started", openStarted_L}, {}};
    HxQuendalFoundation_init(nullptr);
    ksl_addPackageLoaders(kModules);
    HxLua_setModuleFolders("fixtures", "../../host/toolkit");

    QFLuaTestFileAnalyzer earlier;
    std::thread stuck([] {
        QFLuaTestFileAnalyzer analyzer;
        analyzer.AnalyzeTestFile("Spins.lua");
        EXPECT_EQ(analyzer.getErrorMessage(), "Suite parsing has timed out after 12 seconds.");
    });
    started().take();

    // One made before the universe was abandoned, and one after; the first asks while the stuck file still loads.
    QFLuaTestFileAnalyzer later;
    for (QFLuaTestFileAnalyzer* analyzer : {&earlier, &later}) {
        analyzer->AnalyzeTestFile("Clean.lua");
        EXPECT_EQ(analyzer->getErrorMessage(), "");
        EXPECT_EQ(analyzer->getTestFunctionNames(), std::vector<std::string>{"testA"});
    }
    stuck.join();
}

}  // namespace
}  // namespace qf
