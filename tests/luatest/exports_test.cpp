// The runner and the analyzer as a native test host sees them.

#include <gtest/gtest.h>

#include <cstring>

#include "base/ref.h"
#include "core/lua/binding/values.h"
#include "quendal/core.h"
#include "quendal/lua_test.h"
#include "quendal/packages.h"
#include "support/waiting.h"

namespace qf {
namespace {

test::Channel<bool>& gate() {
    static auto& channel = *new test::Channel<bool>;
    return channel;
}

int openGate_L(lua_State* L) {
    const luaL_Reg functions[] = {
        {"pass", [](lua_State*) { return gate().take() ? 0 : 1; }},
        {"throw", [](lua_State*) -> int { throw 42; }},
        {},
    };
    return lua::pushModule(L, functions);
}

class LuaTestExports : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static const luaL_Reg kModules[] = {{"Gate", openGate_L}, {}};
        HxQuendalFoundation_init(nullptr);
        ksl_addPackageLoaders(kModules);
    }

    void SetUp() override { HxLua_setModuleFolders("fixtures", "../../host/toolkit"); }

    // Nothing may keep a processor alive, not even a phase that timed out.
    void TearDown() override {
        EXPECT_TRUE(test::eventually([] { return QFMessaging_countActiveProcessors() == 0; }));
    }
};

TEST_F(LuaTestExports, APhaseThatTimedOutCannotReachALaterOne) {
    const auto runner = makeRef<QFLuaTestRunner>("Native.lua");
    runner->setUpClass();
    runner->runTest("testLate_testTimeOut_1");
    EXPECT_EQ(runner->getTestFailureMessage(), "Test execution has timed out after 1 seconds.");
    gate().put(true);
    runner->runTest("testLogs");
    EXPECT_EQ(runner->getTestFailureMessage(), "");
    EXPECT_EQ(runner->getLogMessages(), "on time\n");

    runner->runTest("testFailsThenHangs_testTimeOut_1");
    EXPECT_EQ(runner->getTestFailureMessage(), "Test Failure: first");
    gate().put(true);
}

TEST_F(LuaTestExports, ATestNameIsLookedUpWithAllItsBytes) {
    using namespace std::string_literals;
    const auto runner = makeRef<QFLuaTestRunner>("Native.lua");
    for (const auto& [name, outcome] : {std::pair{"testLogs"s, "on time\n"s},
                                        {"testLogs\0"s, "after a zero byte\n"s},
                                        {"testLogs\0\0"s, "Failed to load required test function"s}}) {
        runner->runTest(name);
        EXPECT_EQ(runner->getTestFailureMessage() + runner->getLogMessages(), outcome) << name.size();
    }
}

TEST_F(LuaTestExports, AForeignExceptionFailsTheTest) {
    const auto runner = makeRef<QFLuaTestRunner>("Native.lua");
    runner->runTest("testThrows");
    EXPECT_EQ(runner->getTestFailureMessage(), "Uncaught C++ exception while calling Lua code.");
}

TEST_F(LuaTestExports, APhaseFailsWithoutTheLoaderScript) {
    HxLua_setModuleFolders("fixtures", nullptr);
    const auto runner = makeRef<QFLuaTestRunner>("Clean.lua");
    runner->setUp();
    EXPECT_EQ(runner->getTestFailureMessage(), "Failed to schedule the test phase on the messaging processor");
}

TEST_F(LuaTestExports, DumpsCoverageThroughTheToolkit) {
    const auto runner = makeRef<QFLuaTestRunner>("Native.lua");
    runner->setUpClass();
    runner->dumpCoverage();
    runner->runTest("testLogsCoverageDumps");
    EXPECT_EQ(runner->getLogMessages(), "[]\n");
}

TEST_F(LuaTestExports, AnalyzersOnSeveralThreadsGetTheirOwnNames) {
    test::onThreads(6, [](int index) {
        QFLuaTestFileAnalyzer analyzer;
        for (int round = index; round < index + 100; ++round) {
            const bool clean = round % 2 == 0;
            analyzer.AnalyzeTestFile(clean ? "Clean.lua" : "Number.lua");
            ASSERT_EQ(analyzer.getLuaClassName(), clean ? "Clean.lua" : "Number.lua");
            ASSERT_EQ(analyzer.getErrorMessage().empty(), clean);
            using Names = std::vector<std::string>;
            ASSERT_EQ(analyzer.getTestFunctionNames(), clean ? Names{"testA"} : Names{});
            ASSERT_EQ(analyzer.getIgnoredTestFunctionNames(), clean ? Names{"testB_testNightly"} : Names{});
        }
    });
}

TEST_F(LuaTestExports, AHostCanLoadAFileAndMakeATestObjectInItsOwnUniverse) {
    lua_State* L = luaL_newstate();
    HxLuaUniverse* universe = HxLuaUniverse_attachToLuaState(L, 0, nullptr, "host");
    ASSERT_EQ(lua_cpcall(L, loadTestForAnalyzer_L, strdup("Clean.lua")), 0);
    QFLuaTestLoader_pushTestSpec(L);
    QFLuaTestLoader_pushTestLoadError(L);
    EXPECT_TRUE(lua_istable(L, 1) && lua_isnil(L, 2));

    const auto runner = makeRef<QFLuaTestRunner>("Clean.lua");
    QFLuaTestBridge* object = QFLuaTestBridge_pushTestObject(L, runner.get());
    lua_setglobal(L, "t");
    ASSERT_EQ(luaL_dostring(L, "t:attachOwned { close = function() t:log('closed') end }"), 0);
    QFLuaTestBridge_close(object);
    QFLuaTestBridge_close(object);
    HxLuaUniverse_close(universe);
    EXPECT_EQ(runner->getLogMessages(), "closed\n");
}

}  // namespace
}  // namespace qf
