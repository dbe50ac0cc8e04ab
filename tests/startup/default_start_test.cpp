// One process that starts as a test host does, with the default configuration.

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>

#include "main_universe.h"
#include "quendal/packages.h"
#include "support/temporary_folder.h"
#include "support/waiting.h"

namespace qf {
namespace {

using testing::HasSubstr;

class DefaultStart : public testing::Test {
protected:
    // Runs once before the first test, so the tests share one initialized library. Four threads
    // race to start it, and each must find it ready when its own call returns, whichever of them
    // did the work.
    static void SetUpTestSuite() {
        ASSERT_FALSE(QFCore_isInitialized());
        test::onThreads(4, [](int) {
            QFCore_initialize(nullptr);
            EXPECT_TRUE(QFCore_isInitialized());
        });
        HxLua_setModuleFolders("chunks", "../../host/toolkit");
    }
};

TEST_F(DefaultStart, GivesTheStoredConfiguration) {
    EXPECT_STREQ(QFCore_appDataDirName(), "unknownApplication");
    EXPECT_LT(QFCore_timeIntervalSinceAppLaunch(), 300);
    EXPECT_EQ(test::MainUniverse().errorOf(R"(
        assert(DEBUG == false and DISTRIBUTION == true and getmetatable(_G) == "_G is protected")
        assert(require("sample.native").hello == "world"))"),
              "");
}

TEST_F(DefaultStart, KernelCallbacksAndSwitches) {
    const test::TemporaryFolder roaming;
    // Has to be set before the script asks for the data folder, which it expects to find under
    // this path.
    setenv("XDG_CONFIG_HOME", roaming.path().c_str(), 1);
    EXPECT_EQ(test::MainUniverse().errorOf(R"(
        local kernel = require "QFConfiguration"
        assert(kernel.applicationFolder():find("^/.*/bin$"))
        assert(kernel.applicationDataFolder():find(os.getenv "XDG_CONFIG_HOME", 1, true))
        assert(kernel.wasAskedBefore() == false and kernel.wasAskedBefore() == true)
        local function refusal(...) return select(2, kernel.setNativeSwitch(...)) end
        assert(refusal("Other", true) == "QFConfiguration nativeSwitch: Unknown flag; ignoring.")
        assert(refusal("SampleConfigFlag", 1) == "Native switches must be boolean")
        assert(kernel.setNativeSwitch("SampleConfigFlag", true)))"),
              "");
    // The switch that the script turned on reads as 1 here. Indices run from 0 to 255, and those
    // just outside throw.
    EXPECT_EQ(*QFConfiguration_isEnabled(0), 1u);
    EXPECT_EQ(*QFConfiguration_isEnabled(255), 0u);
    for (const int index : {-1, 256}) EXPECT_THROW(QFConfiguration_isEnabled(index), std::logic_error);
}

TEST_F(DefaultStart, CodeRunnerStartsTheProcessor) {
    // Static, because report must convert to a plain C function and so cannot capture.
    static test::Channel<bool> ran;
    const lua_CFunction report = [](lua_State* L) {
        ran.put(HxLuaState_getUniverse(L) != nullptr);
        return 0;
    };
    EXPECT_FALSE(KrDebugger_codeRunner()("nobody", report));
    EXPECT_TRUE(KrDebugger_codeRunner()(":lua:debugged", report));
    // The runner's result says only that the call was accepted; the channel shows that report ran,
    // and in a universe.
    EXPECT_TRUE(ran.take());
}

// A universe comes back even when its script fails. Each temporary lives until its check ends,
// which keeps the text valid. KSGreeting.lua is found but yields a string, and the start then
// fails in calling that string.
TEST_F(DefaultStart, MainScriptsErrorStaysOnTheStack) {
    EXPECT_THAT(lua_tostring(test::MainUniverse("Missing.lua"), -1), HasSubstr("module 'Missing' not found"));
    EXPECT_THAT(lua_tostring(test::MainUniverse("KSGreeting.lua"), -1), HasSubstr("attempt to call a string"));
}

TEST_F(DefaultStart, LaterFilesWinAndChunksComeBeforeSourceFiles) {
    // Each check needs a new universe, since require keeps the modules it has loaded.
    const auto identifierIs = [](const std::string& expected) {
        const std::string check = "assert(require('Info').HxToolkitIdentifier == '" + expected + "')";
        return test::MainUniverse().errorOf(check.c_str()).empty();
    };
    const auto chunkNames = [] {
        std::vector<std::string> names;
        const auto add = [](const char* name, void* list) { static_cast<decltype(names)*>(list)->push_back(name); };
        QFLuaPackage_iterateLuaResources(add, &names);
        return names;
    };
    EXPECT_THAT(chunkNames(), testing::IsEmpty());
    QFLuaPackage_registerNamespace("main");
    EXPECT_TRUE(identifierIs("com.vexor.quendalfoundation"));

    // Lookups run while other threads add packages. Each thread has its own universe, as a Lua
    // state must not be used by two threads at once, and its own names: thread 2 asks for
    // Missing200 to Missing249.
    test::onThreads(4, [](int thread) {
        const test::MainUniverse L;
        for (int i = 0; i < 50; ++i) {
            if (i % 10 == 0) ksl_addPackageNamed("NoSuchNamespace");
            const std::string name = "Missing" + std::to_string(thread * 100 + i) + ".lua";
            EXPECT_EQ(QFLuaPackage_loadLuaAsResource(L, name.c_str()), 2);
            lua_pop(L, 1);
        }
    });
    const auto names = chunkNames();
    // The unknown namespace, added twenty times above, contributes no names.
    EXPECT_EQ(names.size(), 15u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));

    // A library can be given by its file name or by its bare name. Once registered, the sample's
    // Info wins over the one from main.
    QFLuaPackage_registerNamespace("libSampleNamespace.so");
    QFLuaPackage_registerNamespace("ChunklessNamespace");
    EXPECT_TRUE(identifierIs("sample"));
    EXPECT_THAT(chunkNames(), testing::Contains("KSGreeting.lua"));
}

// Stays last, because the suite initializes the library only once and nothing starts it again
// after the shutdown. The preferences and the debugger are used first, so that there is something
// to close.
TEST_F(DefaultStart, ShutdownClosesPreferencesAndTheDebugger) {
    const test::MainUniverse L;
    const char* setPreference = "require('KSPrefsImp').setValue('key', 1)";
    EXPECT_EQ(L.errorOf(setPreference), "");
    EXPECT_NE(QFCore_getHxKernelDebugger(), nullptr);
    QFCore_shutdown();
    // Repeating the shutdown must do no harm.
    QFCore_shutdown();
    EXPECT_EQ(QFCore_getHxKernelDebugger(), nullptr);
    EXPECT_THAT(L.errorOf(setPreference), HasSubstr("setValue_L failed to load prefs support"));
}

}  // namespace
}  // namespace qf
