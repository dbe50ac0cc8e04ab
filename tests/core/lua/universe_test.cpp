#include "core/lua/binding/values.h"
#include "quendal/packages.h"
#include "support/lua_state.h"

namespace qf {
namespace {

template <int value>
int give_L(lua_State* L) {
    return lua::results(L, value);
}

/// Appends a letter to `debug.trail`, and raises instead in a universe that has the global `failingStep`.
template <char letter>
int step_L(lua_State* L) {
    lua_getglobal(L, "failingStep");
    if (lua_toboolean(L, -1)) lua::raise(L, "the step failed");
    lua_getglobal(L, "debug");
    lua::setField(L, "trail", lua::Options(L, -1).string("trail").value_or("") + letter);
    return 0;
}

TEST(Universe, ProtectedGlobalsIgnoreNewNames) {
    test::LuaState L;
    ksl_prepareUniverse(L);
    EXPECT_TRUE(L.run(R"(
        x = 1; assert(x == nil)
        print = 5; assert(print == 5)
        rawset(_G, "x", 2); assert(x == 2)
        assert(getmetatable(_G) == "_G is protected" and not pcall(setmetatable, _G, nil))
        assert(QFCore_resourceLoader == nil and package.loaders[1]("NoSuchChunk") == nil))"));
}

TEST(Universe, HostUniverseKeepsItsGlobalsOpenAndGetsTheLoader) {
    test::LuaState L;
    ASSERT_TRUE(L.run("oldFirst, oldCount = package.loaders[1], #package.loaders; package.preload = false"));
    QFCore_addNativeSupport(L);
    EXPECT_TRUE(L.run(R"(
        x = 1; assert(x == 1 and type(package.preload) == "table")
        assert(package.loaders[1] == QFCore_resourceLoader and package.loaders[2] == oldFirst)
        assert(#package.loaders == oldCount + 1))"));
}

TEST(Universe, DebugNamespaceCountsWholeSecondsSince1601) {
    test::LuaState L;
    ksl_prepareUniverse(L);
    EXPECT_TRUE(L.run(R"(
        local now = debug.timeNow()
        assert(now % 1 == 0 and math.abs(now - 11644473600 - os.time()) < 600)
        assert(debug.GCElapsedTime() == 0 and select("#", debug.printTraceback(), debug.resetGCElapsedTime()) == 1))"));
}

TEST(Universe, FirstModuleListWinsAndNewestStepsRunFirst) {
    static constexpr luaL_Reg kFirst[] = {{"contested", give_L<1>}, {}};
    static constexpr luaL_Reg kSecond[] = {{"contested", give_L<2>}, {"other", give_L<3>}, {}};
    static constexpr ksl_InitStep kOlder[] = {{"a", step_L<'a'>}, {"b", step_L<'b'>}, {}};
    static constexpr ksl_InitStep kNewer[] = {{"c", step_L<'c'>}, {}};
    ksl_addPackageLoaders(kFirst);
    ksl_addPackageLoaders(kSecond);
    ksl_addInitSteps(kOlder);
    ksl_addInitSteps(kNewer);

    test::LuaState L;
    lua_pushnil(L);
    ksl_prepareUniverse(L);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_TRUE(L.run(R"(assert(require "contested" == 1 and require "other" == 3 and debug.trail == "cab"))"));

    test::LuaState failing;
    ASSERT_TRUE(failing.run("failingStep = true"));
    EXPECT_EQ(failing.errorOf([&] { ksl_prepareUniverse(failing); }), "the step failed");
}

TEST(Universe, LoadFileRequiresTheNameUpToItsLastDot) {
    test::LuaState L;
    ASSERT_TRUE(L.run("function require(name) assert(name ~= 'broken', name) return name end"));
    for (const auto& [file, module] : {std::pair{"worker.lua", "worker"}, {"x.y.lua", "x.y"}, {"plain", "plain"}}) {
        EXPECT_EQ(QFCore_loadFile(L, file), 0);
        EXPECT_STREQ(lua_tostring(L, -1), module);
    }
    EXPECT_EQ(QFCore_loadFile(L, "broken.lua"), LUA_ERRRUN);
    EXPECT_EQ(lua_gettop(L), 4);
}

}  // namespace
}  // namespace qf
