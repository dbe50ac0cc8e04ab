/*
 * Registers the native modules of the tests under their namespaces. Each initializer keeps its
 * registration in a local static or behind a once flag, so calling it again adds nothing. Some
 * namespaces have no native modules and register just their name.
 */
#include "core/lua/binding/call.h"
#include "core/lua/namespace.h"
#include "luatest/database_test_utils.h"
#include "luatest/loader.h"
#include "luatest/observable_examples.h"

using namespace qf;

void QFLuaTest_initialize() {
    static const luaL_Reg kModules[] = {{"QFLuaTestRunner_imp", luaopen_QFLuaTestRunner_Namespace}, {}};
    static HxOnceFlag once = 0;
    // The lambda can name `kModules` without a capture because the table is static. This
    // initializer adds package loaders directly instead of constructing a `lua::Namespace`.
    HxThreadUtils_doOnce(&once, [] { ksl_addPackageLoaders(kModules); });
}

void QFCoreTests_initialize() {
    static const luaL_Reg kModules[] = {
        {"QFRxNativeObservableExamples", luatest::luaopen_QFRxNativeObservableExamples},
        {"QFLuaTestLoader_imp", luatest::luaopen_QFLuaTestLoader_imp},
        {},
    };
    static const lua::Namespace registered("QFCoreTests", kModules);
}

void QFSQLiteTests_initialize() {
    static const luaL_Reg kModules[] = {{"QFSQLiteDatabaseTestUtils", luatest::luaopen_QFSQLiteDatabaseTestUtils}, {}};
    static const lua::Namespace registered("QFSQLiteTests", kModules);
}

void QFWebTests_initialize() {
    static const lua::Namespace registered("QFWebTests");
}

void QFImagingTests_initialize() {
    static const lua::Namespace registered("QFImagingTests");
}

void QFIxClientTests_initialize() {
    static const lua::Namespace registered("QFIxClientTests");
}
