#include "core/utils/async_operation.h"

#include <gtest/gtest.h>

#include <future>

#include "support/lua_state.h"

namespace qf {
namespace {

/// Closes its observable before the pool can get to it, and tells at its end whether it ran all the same.
class CancelledOperation : public QFAsyncObservableOperation {
public:
    explicit CancelledOperation(lua_State* L)
        : report_(std::move(*static_cast<std::promise<bool>*>(lua_touserdata(L, 2)))) {
        lua_getfield(L, -1, "close");
        lua_pushvalue(L, -2);
        lua_call(L, 1, 0);
    }
    ~CancelledOperation() override { report_.set_value(ran_); }

    Outcome run() override {
        ran_ = true;
        return {true, lua::Cargo::of(true)};
    }

private:
    std::promise<bool> report_;
    bool ran_ = false;
};

TEST(AsyncOperation, IsDroppedUnrunWhenItsObservableIsClosedFirst) {
    const test::LuaState L;
    std::promise<bool> report;
    std::future<bool> ran = report.get_future();
    lua_pushcfunction(L, kStart<CancelledOperation>);
    lua_getglobal(L, "print");
    lua_pushlightuserdata(L, &report);
    ASSERT_EQ(lua_pcall(L, 2, 1, 0), 0) << lua::errorText(L);
    EXPECT_FALSE(ran.get());
}

}  // namespace
}  // namespace qf
