// The application's entry: its configuration, its namespaces, and the setup of its own universes.

#include <hx/universe.h>
#include "core/lua/namespace.h"
#include "quendal/capabilities.h"
#include "quendal/core.h"
#include "quendal/imaging.h"
#include "quendal/ix_client.h"
#include "quendal/lua_test.h"
#include "quendal/rtmfp.h"
#include "quendal/sqlite.h"
#include "quendal/web.h"

namespace qf {
namespace {

constexpr int kNativeSupportOrder = -750;
constexpr int kCodeBridgeOrder = -650;

int bootstrapQFNativeSupport_L(lua_State* L) {
    QFCore_addNativeSupport(L);
    return 0;
}

/// Takes the value on top of the stack out of the array at `list`, if it is there.
void removeFromList(lua_State* L, int list) {
    // `list` must be an absolute index, because the loop pushes values before using it.
    const int length = static_cast<int>(lua_objlen(L, list));
    bool found = false;
    for (int position = 1; position <= length; ++position) {
        lua_rawgeti(L, list, position);
        // Compares the element just pushed with the wanted value right under it. Once found, the
        // flag stays set and no further comparison is made.
        found = found || lua_equal(L, -1, -2);
        lua_pop(L, 1);
        if (!found) continue;
        // From the match onwards each slot takes its successor, and the last takes the nil past
        // the end. Removing b from {a, b, c} puts c at 2 and nil at 3.
        lua_rawgeti(L, list, position + 1);
        lua_rawseti(L, list, position);
    }
}

/// Hands loading over to the toolkit's code loader, which the host must be able to find with a loader of its own.
int installCodeBridge_L(lua_State* L) {
    lua_getglobal(L, "package");
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "path");

    lua_getfield(L, -1, "loaders");
    const int loaders = lua_gettop(L);
    // The loader is known by its value: the global supplies the function to look for among the
    // loaders.
    lua_getglobal(L, "QFCore_resourceLoader");
    removeFromList(L, loaders);
    // Clearing the global comes after the removal, which still needed it, and leaves scripts no
    // way to reach the loader by that name.
    lua_pushnil(L);
    lua_setglobal(L, "QFCore_resourceLoader");

    lua_getglobal(L, "require");
    lua_pushliteral(L, "HxQFCodeLoader");
    // These calls are unprotected, so an error in loading or installing the bridge travels on to
    // whoever runs this setup step.
    lua_call(L, 1, 1);
    lua_getfield(L, -1, "installQFCodeLoader");
    lua_call(L, 0, 0);
    // Discards what has piled up: the package table, the loaders, the removed loader and the
    // module.
    lua_settop(L, 0);
    return 0;
}

void initializeNamespaces() {
    QFSQLite_initialize(nullptr);
    QFWeb_initialize();
    QFIxClient_initialize();
    QFRtmfp_initialize();
    QFImaging_initialize();
    CorvantisModels_initialize();
    QFLuaTest_initialize();
}

void initializeTestNamespaces() {
    QFCoreTests_initialize();
    QFSQLiteTests_initialize();
    QFWebTests_initialize();
    QFImagingTests_initialize();
    QFIxClientTests_initialize();
}

void setStartupCapabilities() {
    QFCapabilities_setCapability("appIdentifier", "Corvantis ZQ");
    QFCapabilities_setCapability("QFIxCurrentUser.disabled", "disabled");
    QFCapabilities_setCapability("QFIxUser.disabled", "disabled");
    QFCapabilities_addFilter("IxCatalogIndexDefinitions.modifyIndexSchema", "Corvantis",
                             "KpIxCatalogIndexDefinitions.modifyIndexSchema");
    QFCapabilities_setCapability("QFHttpClient_UserAgentAppName", "VexorDrevin");
    QFCapabilities_setCapability("QFHttpClient_AppVersion", "2.1");
    QFCapabilities_setCapability("QFHttpClient_Build", "20181129-0106-61a316d");
}

}  // namespace
}  // namespace qf

using namespace qf;

void CorvantisModels_initialize() {
    // The static object registers the namespace on the first call; later calls do nothing.
    static const lua::Namespace registered("CorvantisModels");
}

void HxQuendalFoundation_init(KrDebugger* (*getDebugger)()) {
    // The setup steps are registered before the core is initialized, so they are in place for
    // universes opened afterwards.
    HxLuaState_addSetupProc(kNativeSupportOrder, "bootstrapQFNativeSupport_L", bootstrapQFNativeSupport_L, 0);
    HxLuaState_addSetupProc(kCodeBridgeOrder, "Install Cv->Qf code bridge", installCodeBridge_L, 0);

    const QFCoreConfiguration configuration = {
        .initKernelRuntime = 0,
        .installDebuggerCodeRunner = 1,
        .getDebugger = getDebugger,
        .addLoadFileToRequire = 0,
        .appDataDirName = "Corvantis ZQ",
        .keychainResourceName = "Vexor Corvantis ZQ",
        .isDistribution = 0,
        .debuggerName = nullptr,
        .extraInit = nullptr,
    };
    QFCore_initialize(&configuration);

    // The namespaces follow QFCore_initialize, which has by then registered the core's module
    // loaders and "QFCore".
    initializeNamespaces();
    QFLuaPackage_registerNamespace("QuendalFoundation");
    QFLuaPackage_registerNamespace("HxQFBridge");
    setStartupCapabilities();
    initializeTestNamespaces();
}
