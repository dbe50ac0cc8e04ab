/*
 * Tests a store of string capabilities and filter chains that native code and Lua both use. The
 * fixture publishes the Lua functions as the global `store`, while the native functions take no
 * Lua state. What one side sets the other can therefore read, and entries outlive the fixture, so
 * the tests use different keys. Filters are named by strings and looked up in `package.loaded`.
 */
#include "core/services/capabilities.h"

#include <gmock/gmock.h>

#include <thread>

#include "support/lua_state.h"

namespace qf {
namespace {

class Capabilities : public testing::Test {
protected:
    Capabilities() {
        // Leaves the namespace on the stack, from where `lua_setglobal` pops it.
        QFCapabilitiesImp_createNamespace(L);
        lua_setglobal(L, "store");
    }

    test::LuaState L;
};

TEST_F(Capabilities, AreSharedBetweenNativeCodeAndLua) {
    EXPECT_EQ(QFCapabilities_setCapability("colour", "red"), 1);
    EXPECT_EQ(QFCapabilities_setCapability(nullptr, "red"), 0);
    // Lua strings keep their full length here, so "a\0b" and "a" are different keys. Numbers are
    // taken as strings: 6.5 is read back as "6.5".
    EXPECT_TRUE(L.run(R"(
        assert(store.getCapability "colour" == "red")
        store.setCapability("colour", "blue")
        store.setCapability("a\0b", "c\0d")
        store.setCapability(5, 6.5)
        assert(store.getCapability(5) == "6.5")
        assert(store.getCapability "a\0b" == "c\0d" and store.getCapability "a" == nil))"));
    EXPECT_STREQ(QFCapabilities_getCapability("colour"), "blue");
    // A null value removes the entry, so the next read gives null.
    QFCapabilities_setCapability("colour", nullptr);
    EXPECT_EQ(QFCapabilities_getCapability("colour"), nullptr);
}

TEST_F(Capabilities, CopySurvivesChangesOnOtherThreads) {
    // The two texts differ in length and letter, so a copy mixed from both would equal neither.
    const std::string first(100, 'a'), second(200, 'b');
    // The destructor of `std::jthread` requests the stop and joins, also when an assertion leaves
    // the test early. The texts are declared before it and so outlive the thread.
    std::jthread writer([&](std::stop_token stop) {
        while (!stop.stop_requested()) {
            for (const char* value : {first.c_str(), second.c_str(), static_cast<const char*>(nullptr)}) {
                QFCapabilities_setCapability("busy", value);
            }
        }
    });
    // The writer also removes the entry at times, and `value_or` lets that pass as the first text.
    for (int i = 0; i < 5000; ++i) ASSERT_THAT(capability("busy").value_or(first), testing::AnyOf(first, second));
}

TEST_F(Capabilities, FiltersKeepTheirPlaceAndPassOnAllValues) {
    EXPECT_EQ(QFCapabilities_addFilter("chain", "one", "F.a"), 1);
    // A filter function needs a namespace and a name with a dot between them.
    EXPECT_EQ(QFCapabilities_addFilter("chain", "one", "dotless"), 0);
    // The output of one filter is the input of the next: F.a turns "1 2" into "a 1 2", and F.b.c
    // makes that "b a 1 2". The name splits at its first dot, so "b.c" is the function. "one"
    // keeps its place even after removal: F.none first empties the list and then "b" is added,
    // while the other order would give nothing. F.b.c also calls the store while the chain runs.
    EXPECT_TRUE(L.run(R"(
        package.loaded.NoTable = true
        package.loaded.F = {
            a = function(...) return "a", ... end,
            ["b.c"] = function(...) store.setCapability("reentered", "yes") return "b", ... end,
            none = function() end,
            many = function() return unpack({}, 1, 7000) end,
        }
        local function filtered(...) return table.concat({ store.callFilters("chain", ...) }, " ") end
        assert(select("#", store.callFilters("no chain", nil, nil)) == 2)
        store.addFilter("chain", "skipped", "NoTable.f")
        store.addFilter("chain", "two", "F.b.c")
        assert(filtered(1, 2) == "b a 1 2")
        store.addFilter("chain", "one", nil)
        assert(filtered(1) == "b 1")
        store.addFilter("chain", "one", "F.none")
        assert(filtered(1) == "b")
        store.addFilter("chain", "one", "F.many")
        assert(select("#", store.callFilters "chain") == 7001)
        store.addFilter("chain", "one", "Missing.f")
        assert(not pcall(filtered)))"));
}

TEST_F(Capabilities, NameTheArgumentThatIsWrong) {
    // Keys and ids may be numbers, so `addFilter(1, 2, 3)` is only faulted for its third argument.
    for (const auto& [call, text] : {
             std::pair{"store.setCapability({}, 'v')", "#1 to 'setCapability' (String Key expected"},
             {"store.setCapability('k', true)", "#2 to 'setCapability' (String Value or Nil expected"},
             {"store.addFilter('k', nil, true)", "#2 to 'addFilter' (String Filter Id expected"},
             {"store.addFilter('k', 'id', 'dotless')", "#3 to 'addFilter' (Namespace.funcName string expected"},
             {"store.addFilter(1, 2, 3)", "#3 to 'addFilter' (Namespace.funcName string expected, got number)"},
             {"store.callFilters()", "#1 to 'callFilters' (String Key expected"},
         }) {
        EXPECT_THAT(L.run(call).message(), testing::HasSubstr(text));
    }
}

}  // namespace
}  // namespace qf
