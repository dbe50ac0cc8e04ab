/*
 * Pairs the names by which Lua scripts require the core's native modules with the functions that
 * open them. Core initialization passes the table to ksl_addPackageLoaders, before it registers
 * the "QFCore" namespace. The table holds just names and function pointers, so building it opens
 * no module. Apart from the small sample module, the openers are defined with the features they
 * belong to.
 */
#include "startup/core_modules.h"

#include "core/lua/binding/values.h"
#include "core/lua/blonde.h"
#include "core/lua/errors.h"
#include "core/models/lua_client.h"
#include "core/processor/messaging_modules.h"
#include "core/services/logging.h"
#include "core/services/preferences.h"
#include "core/utils/modules.h"
#include "quendal/capabilities.h"
#include "quendal/ratios.h"
#include "startup/kernel_configuration.h"

namespace qf {
namespace {

// Shows the shape of an opener: it leaves one value on the stack, the module itself, and returns
// 1. Here that is a table whose field `hello` is "world".
int openSample_L(lua_State* L) {
    lua_newtable(L);
    lua::setField(L, "hello", "world");
    return 1;
}

}  // namespace

// A const array would be private to its source file by default; the extern declaration in the
// included header is what lets the startup code link to it. A new module goes before the empty
// last entry, as a reader stops at the null name and would miss anything behind it.
const luaL_Reg kCoreModules[] = {
    {"blondeImp", lua::entry<openBlonde_L>},
    {"QFAppMemoryUsage", lua::entry<openQFAppMemoryUsage_L>},
    {"QFDiagnosticLogNative", lua::entry<openDiagnosticLog_L>},
    {"QFFileLogger", lua::entry<openFileLogger_L>},
    {"QFLoggerImp", lua::entry<openLogger_L>},
    {"KSLuaErrors", lua::entry<openLuaErrors_L>},
    {"sample.native", lua::entry<openSample_L>},
    {"KSDataImp", lua::entry<openKSDataImp_L>},
    {"QFCurrentThread", lua::entry<openCurrentThread_L>},
    {"QFMessagingProcessor", lua::entry<openMessagingProcessor_L>},
    {"QFMessagingRequest", lua::entry<openMessagingRequest_L>},
    {"KSDateImp", lua::entry<openKSDateImp_L>},
    {"KSKeychainManager", lua::entry<openKSKeychainManager_L>},
    {"KSPathUtilsImp", lua::entry<openKSPathUtilsImp_L>},
    {"KSPrefsImp", lua::entry<openPreferences_L>},
    {"QFDeviceInfoImp", lua::entry<openQFDeviceInfoImp_L>},
    {"QFFileUtilsImp", lua::entry<openQFFileUtilsImp_L>},
    {"QFInsomniaImp", lua::entry<openQFInsomniaImp_L>},
    {"QFFolderWalkerImp", lua::entry<openQFFolderWalkerImp_L>},
    {"QFLocalizationUtilsImp", lua::entry<openQFLocalizationUtilsImp_L>},
    {"QFPlatformInfoImp", lua::entry<openQFPlatformInfoImp_L>},
    {"QFAsyncFileUtilsImp", lua::entry<openQFAsyncFileUtilsImp_L>},
    {"KSStringUtilsImp", lua::entry<openKSStringUtilsImp_L>},
    {"QFSortOrderStringsImp", lua::entry<openQFSortOrderStringsImp_L>},
    {"QFTableArchivingImp", lua::entry<openQFTableArchivingImp_L>},
    {"KSArrayUtils", lua::entry<openKSArrayUtils_L>},
    {"KSIdGeneratorImp", lua::entry<openKSIdGeneratorImp_L>},
    {"KSTableUtilsImp", lua::entry<openKSTableUtilsImp_L>},
    {"KSUserdataProxy", lua::entry<openKSUserdataProxy_L>},
    {"QFArgumentsImp", lua::entry<openQFArgumentsImp_L>},
    {"QFConfiguration", lua::entry<openConfiguration_L>},
    {"QFCapabilitiesImp", lua::entry<QFCapabilitiesImp_createNamespace>},
    {"QFDigestImpl", lua::entry<openQFDigestImpl_L>},
    {"QFQueueingImp", lua::entry<openQFQueueingImp_L>},
    {"QFRatioImp", lua::entry<QFRatioImp_createNamespace>},
    {"QFAsyncDigestImp", lua::entry<openQFAsyncDigestImp_L>},
    {"QFVarArgs", lua::entry<openQFVarArgs_L>},
    {"QFModels", lua::entry<luaopen_QFModels>},
    {},
};

}  // namespace qf
