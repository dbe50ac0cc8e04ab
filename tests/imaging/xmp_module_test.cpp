// What only the host, or a shortage of memory, can make the XMP module do.

#include "imaging/xmp_module.h"

#include <new>

#include "imaging/xmp_failure.h"
#include "support/lua_state.h"

namespace qf::imaging {
namespace {

TEST(XmpModule, ForwardsConstructionToTheApplication) {
    const test::LuaState L;
    lua_register(L, "construct", xmpClass().reservedFunction);
    EXPECT_TRUE(L.run(R"lua(
        local received
        package.preload.QFXmp = function()
            return { ["< private constructor >"] = function(...) received = { ... } return "dropped" end }
        end
        assert(select("#", construct("a", "b")) == 0)
        assert(table.concat(received) == "ab")
    )lua"));
}

TEST(XmpModule, ForeignExceptionsBecomeResults) {
    const test::LuaState L;
    const auto resultsFor = [&](auto thrown) {
        try {
            throw thrown;
        } catch (...) {
            EXPECT_EQ(pushXmpFailure(L, "set"), 3);
        }
        return std::string(lua_tostring(L, -2)) + ", " + lua_tostring(L, -1);
    };
    EXPECT_EQ(resultsFor(std::bad_alloc()), "NoMemory, out of memory in set: std::bad_alloc");
    EXPECT_EQ(resultsFor(std::runtime_error("")), "error, std::exception in set: < no details >");
    EXPECT_EQ(resultsFor(42), "error, unknown error in set");
}

}  // namespace
}  // namespace qf::imaging
