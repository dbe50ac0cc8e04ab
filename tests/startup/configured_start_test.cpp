// One process that starts with a configuration of its own, and only then as the application does.

#include <gmock/gmock.h>

#include "main_universe.h"
#include "quendal/capabilities.h"
#include "quendal/models.h"

namespace qf {
namespace {

// Both counters run for the whole process, across its tests.
int extraInitCalls = 0;
int debuggerRequests = 0;

constexpr QFCoreConfiguration kConfiguration = {
    .getDebugger = []() -> KrDebugger* { return ++debuggerRequests, nullptr; },
    .addLoadFileToRequire = 1,
    .appDataDirName = "Mine",
    .extraInit = [] { ++extraInitCalls; },
};

class ConfiguredStart : public testing::Test {
protected:
    // Runs before each test, but only the first start may call extraInit, as the last test checks.
    ConfiguredStart() {
        QFCore_initialize(&kConfiguration);
        HxLua_setModuleFolders(nullptr, "../../host/toolkit");
    }
};

TEST_F(ConfiguredStart, DoesOnlyWhatWasAsked) {
    EXPECT_EQ(KrDebugger_codeRunner(), nullptr);
    EXPECT_EQ(QFCore_getHxKernelDebugger(), QFCore_getHxKernelDebugger());
    // A null answer is not kept, so the callback is asked again.
    EXPECT_EQ(debuggerRequests, 2);
    EXPECT_EQ(test::MainUniverse().errorOf("assert(next(require 'QFConfiguration') == nil and not DISTRIBUTION)"), "");
}

// The second loader runs the preloaded module and returns a function that gives its value, and the
// require after it finds the module without another run. A module that fails is not run again by
// another loader: its own error comes through, and runs goes from 1 to 2.
TEST_F(ConfiguredStart, LoadFileLoaderRunsEachModuleOnce) {
    EXPECT_EQ(test::MainUniverse().errorOf(R"(
        local runs = 0
        package.preload["good.one"] = function() runs = runs + 1 return { require "sample.native" } end
        package.preload.bad = function() runs = runs + 1 error "its own error" end
        assert(package.loaders[2]("good.one")()[1].hello == "world" and require "good.one" and runs == 1)
        assert(select(2, pcall(require, "bad")):find "its own error" and runs == 2)
        assert(select(2, pcall(require, "Missing")):find "module 'Missing' not found"))"),
              "");
}

TEST_F(ConfiguredStart, ShutdownSparesPreferencesThatWereNeverOpened) {
    // Nothing may open the preferences in this process before this call, since setValue fails
    // after a shutdown that closed them.
    QFCore_shutdown();
    EXPECT_EQ(test::MainUniverse().errorOf("require('KSPrefsImp').setValue('key', 1)"), "");
}

TEST_F(ConfiguredStart, HostModelsRefuseOtherUniverses) {
    const HxQFModels_HostCallbacks callbacks{};
    lua_State* L = luaL_newstate();
    // lua_cpcall turns the error that the factory raises into a nonzero result, with the message
    // on the stack.
    EXPECT_NE(lua_cpcall(L, HxQFModels_getNamespaceFactory(&callbacks), nullptr), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "Must be called from Corvantis main universe");
    lua_close(L);
}

TEST_F(ConfiguredStart, HostEntryReplacesTheRecordButDoesNotInitializeAgain) {
    EXPECT_STREQ(QFCore_appDataDirName(), "Mine");
    // The stored names change, but the setup that the fixture started is not repeated, so
    // extraInit stays at one call.
    HxQuendalFoundation_init(nullptr);
    EXPECT_EQ(extraInitCalls, 1);
    EXPECT_STREQ(QFCore_appDataDirName(), "Corvantis ZQ");
    EXPECT_STREQ(QFCore_keychainResourceName(), "Vexor Corvantis ZQ");
    EXPECT_STREQ(QFCapabilities_getCapability("appIdentifier"), "Corvantis ZQ");
}

}  // namespace
}  // namespace qf
