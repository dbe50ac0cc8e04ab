// The core's initialization and shutdown, which every kind of host goes through.

#include "quendal/core.h"

#include <atomic>

#include <hx/kernel.h>
#include "base/configuration.h"
#include "base/monotonic_clock.h"
#include "core/lua/debugger.h"
#include "core/processor/lua_processor.h"
#include "core/services/preferences.h"
#include "core/threading/processor_registry.h"
#include "quendal/packages.h"
#include "sqlite/put_off_ends.h"
#include "startup/core_modules.h"
#include "startup/kernel_configuration.h"
#include "startup/load_file_step.h"

namespace qf {
namespace {

// Nothing sets this back, so it remains true after shutdown.
constinit std::atomic<bool> initialized{false};

int runCodeInProcessor(const char* processorId, lua_CFunction function) {
    // The strong reference keeps the processor alive until the scheduling call returns. A null id
    // passes a null processor on.
    const StrongProcessor processor = processorId ? processorForId(processorId) : nullptr;
    return QFLuaMessagingProcessor_scheduleFunctionInLuaState(processor.get(), false, function);
}

void initializeCore() {
    const QFCoreConfiguration configuration = coreConfiguration();
    // A host that runs the kernel itself turns this off, and then the configuration callbacks are
    // not installed here either.
    if (configuration.initKernelRuntime) {
        KrInit();
        installKernelConfigurationCallbacks();
    }
    launchTime = KSDate_monotonicSeconds();
    if (configuration.installDebuggerCodeRunner) KrDebugger_setCodeRunner(0, runCodeInProcessor);
    // The core opens its own debugger only if the host brings none.
    if (!configuration.getDebugger) openOwnDebugger(configuration.debuggerName ? configuration.debuggerName : "11111");
    // The host's hook runs before the module loaders and the namespace are registered, so it
    // cannot count on them.
    if (configuration.extraInit) configuration.extraInit();

    ksl_addPackageLoaders(kCoreModules);
    QFMessaging_addHandlerFactory(makeLuaProcessorHandler);
    QFLuaPackage_registerNamespace("QFCore");
    if (configuration.addLoadFileToRequire) addLoadFileToRequire();
    // Set last, so that a true answer from QFCore_isInitialized means the steps above are done.
    initialized = true;
}

void shutDownCore() {
    closePreferences();
    terminateOwnDebugger();
    // What the collector left to a callback that never returned, as when the process ends from there.
    sqlite::carryOutAllPutOffEnds();
}

void runMainScript(lua_State* L, const char* scriptPath) {
    if (QFCore_loadFile(L, scriptPath) != 0) return;
    // The loaded chunk receives nil as its one argument and its results are dropped. The protected
    // call keeps a script error from leaving this function.
    lua_pushnil(L);
    lua_pcall(L, 1, 0, 0);
}

}  // namespace
}  // namespace qf

using namespace qf;

void QFCore_initialize(const QFCoreConfiguration* configuration) {
    // The configuration is stored on each call that passes one, while the initialization below
    // runs once. Null keeps what is already set.
    if (configuration) setCoreConfiguration(*configuration);
    static constinit HxOnceFlag once = 0;
    HxThreadUtils_doOnce(&once, initializeCore);
}

void QFCore_shutdown() {
    // This flag is separate from the one in QFCore_initialize; a second shutdown does nothing.
    static constinit HxOnceFlag once = 0;
    HxThreadUtils_doOnce(&once, shutDownCore);
}

lua_State* QFCore_createMainUniverse(const char* scriptPath) {
    HxLuaUniverse* universe = HxLuaUniverse_createMainUniverse(ownDebugger());
    lua_State* L = HxLuaState_open(universe);
    if (!L) {
        // Without a state there is nothing to return, so the universe just created is closed here.
        HxLuaUniverse_close(universe);
        return nullptr;
    }
    // Both globals are set before the universe is prepared and the main script runs, so that code
    // can already read them.
    lua_pushboolean(L, false);
    lua_setglobal(L, "DEBUG");
    lua_pushboolean(L, QFCore_isDistribution() != 0);
    lua_setglobal(L, "DISTRIBUTION");
    ksl_prepareUniverse(L);
    // The state is returned even when the script could not be loaded or failed.
    if (scriptPath) runMainScript(L, scriptPath);
    return L;
}

uint32_t QFCore_isInitialized() {
    return initialized;
}

double QFCore_timeIntervalSinceAppLaunch() {
    return secondsSinceLaunch();
}

uint32_t QFCore_isDistribution() {
    return coreConfiguration().isDistribution;
}

const char* QFCore_appDataDirName() {
    return coreConfiguration().appDataDirName;
}

const char* QFCore_keychainResourceName() {
    return coreConfiguration().keychainResourceName;
}
