#pragma once

#include <gtest/gtest.h>

#include <future>

#include "core/processor/lua_processor.h"
#include "core/processor/lua_work.h"

namespace qf::test {

inline StrongProcessor startLuaProcessor(const char* id) {
    return Processor::create(id, OwnedHandler(makeLuaProcessorHandler(id)));
}

/// Runs `body(L)` in the processor, after all that is queued there, and waits for it. It must not raise.
template <class Body>
void inUniverse(const StrongProcessor& processor, Body body) {
    std::promise<void> returned;
    auto outcome = returned.get_future();
    scheduleInLuaState(processor.get(), [&, signal = std::move(returned)](lua_State* L) mutable {
        body(L);
        signal.set_value();
    });
    EXPECT_NO_THROW(outcome.get());
}

inline void runLua(lua_State* L, const char* source) {
    EXPECT_EQ(luaL_dostring(L, source), 0) << lua::errorText(L);
}

}  // namespace qf::test
