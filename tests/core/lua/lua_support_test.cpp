#include "quendal/lua_support.h"

#include <gmock/gmock.h>

#include "core/lua/binding/registry.h"
#include "core/lua/errors.h"
#include "core/lua/memory_pressure.h"
#include "support/lua_state.h"

namespace qf {
namespace {

TEST(LuaSupport, TablesAreMadeOnceAndWeakOnesLetGo) {
    const test::LuaState L;
    lua::RegistryKey weak, lazy;
    lua_newtable(L);
    EXPECT_EQ(ksl_pushOrCreateFullyWeakTable(L, -1, &weak), 1);
    EXPECT_EQ(ksl_pushOrCreateTable(L, -2, &weak), 0);
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_setglobal(L, "weak");

    const lua_CFunction compute = [](lua_State* state) {
        lua_newtable(state);
        ksl_indexMetamethodStoreValue(state);
        return 1;
    };
    ksl_pushOrCreateTableWithIndexMetamethodAndMode(L, 1, &lazy, compute, nullptr);
    lua_setglobal(L, "lazy");
    EXPECT_TRUE(L.run(R"(
        weak[1], weak[{}] = {}, 1
        collectgarbage()
        assert(next(weak) == nil and getmetatable(weak) == "< fully weak metatable >")
        assert(lazy.x == lazy.x and lazy.x ~= lazy.y)
    )"));
}

TEST(LuaSupport, DescribingTheStackLeavesItAlone) {
    const test::LuaState L;
    ASSERT_TRUE(L.run(R"(
        local function shown(f) return setmetatable({}, {__tostring = f}) end
        return 1.5, "text", shown(function() return "T" end), shown(error), shown(function() return 5 end), nil
    )"));
    EXPECT_STREQ(ksl_stackToString(L),
                 "  6) nil\n  5) (table: nil)\n  4) (table: (error calling tostring()))\n  3) (table: T)\n"
                 "  2) \"text\"\n  1) 1.5");
    EXPECT_EQ(lua_gettop(L), 7);
    EXPECT_TRUE(lua_istable(L, 3));
    EXPECT_STREQ(ksl_toStringForDebug(L, -50), "none");
}

TEST(LuaSupport, CallsIntoModulesReportWhatIsMissing) {
    const test::LuaState L;
    lua::results(L, "ab", 2);
    EXPECT_EQ(ksl_requireAndPcall(L, "math", "pi", 2, 1), LUA_ERRRUN);
    EXPECT_STREQ(lua_tostring(L, 3), "function \"pi\" not found in package \"math\"");
    lua_pop(L, 1);
    EXPECT_EQ(ksl_requireAndPcall(L, "string", "rep", 2, 1), 0);
    EXPECT_STREQ(lua_tostring(L, 1), "abab");

    lua::RegistryKey key;
    EXPECT_EQ(L.errorOf([&] { ksl_pushCachedLuaFunction(L, &key, "math", "none"); }), "missing function: math.none");
}

TEST(LuaSupport, CancellationIsToldFromOtherErrors) {
    const test::LuaState L;
    openLuaErrors_L(L);
    lua_setglobal(L, "errors");
    EXPECT_TRUE(L.run(R"(
        assert(errors.isCancelError(select(2, pcall(function() errors.throwCancelError() end))))
        assert(not errors.isCancelError("cancel") and not errors.isCancelError(5) and not errors.isCancelError())
    )"));
}

TEST(LuaSupport, MemoryPressureIsRelievedOncePerFiftyThousandKilobytes) {
    const test::LuaState L;
    static int reliefs = 0;
    lua::setMemoryPressureHandler(L, [](lua_State*) { ++reliefs; });
    for (int i = 0; i < 99; ++i) ksl_adjustMemoryPressure(L, 1000 * 1024 - 1023);
    ksl_adjustMemoryPressure(L, -1);
    EXPECT_EQ(reliefs, 1);
    ksl_adjustMemoryPressure(L, INT32_MAX);
    EXPECT_EQ(reliefs, 2);
}

}  // namespace
}  // namespace qf
