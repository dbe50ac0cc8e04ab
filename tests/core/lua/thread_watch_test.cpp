#include "core/lua/thread_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "support/lua_state.h"

namespace qf {
namespace {

/// What a chunk gives, as text: its results, or its error.
std::string outcomeOf(const test::LuaState& L, const std::string& chunk) {
    const int top = lua_gettop(L);
    if (!L.run(chunk.c_str())) return "raised";
    std::string shown;
    for (int index = top + 1; index <= lua_gettop(L); ++index) {
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, index);
        lua_call(L, 1, 1);
        shown += std::string(lua_tostring(L, -1)) + "|";
        lua_pop(L, 1);
    }
    lua_settop(L, top);
    return shown;
}

// The watched universe's coroutine functions are its own; nothing that Lua code can see tells them from Lua's.
TEST(ThreadWatch, CoroutinesBehaveAsLuasDo) {
    const char* const kChunks[] = {
        // values both ways, and the end
        R"(local co = coroutine.create(function(a, b) local c, d = coroutine.yield(a + b, "y") return c .. d end)
           local r = { coroutine.resume(co, 1, 2) }
           local s = { coroutine.resume(co, "x", "z") }
           return r[1], r[2], r[3], s[1], s[2], coroutine.status(co), coroutine.resume(co))",
        R"(local f = coroutine.wrap(function(...) local n = select("#", coroutine.yield(...)) return n end)
           return select("#", f(unpack({}, 1, 150))), f(unpack({}, 1, 120)), pcall(f))",
        // errors: raised inside, wrong arguments, states that cannot be resumed
        R"(return coroutine.resume(coroutine.create(function() error("boom") end)))",
        R"(local ok, raised = coroutine.resume(coroutine.create(function() error({}) end)) return ok, type(raised))",
        R"(return pcall(function() return coroutine.wrap(function() error("boom") end)() end))",
        R"(local t = {} return select(2, pcall(coroutine.wrap(function() error(t) end))) == t)",
        R"(return pcall(function() return coroutine.resume(1) end))",
        R"(return pcall(coroutine.resume))",
        R"(return pcall(function() return coroutine.wrap(print) end))",
        R"(return pcall(function() return coroutine.wrap(42) end))",
        R"(local co co = coroutine.create(function() return coroutine.resume(co) end) return coroutine.resume(co))",
        R"(local outer outer = coroutine.wrap(function()
               return coroutine.resume(coroutine.create(function() return outer() end)) end)
           return pcall(outer))",
        R"(local f = coroutine.wrap(function() end) f() return pcall(function() return f() end))",
        R"(return coroutine.resume(coroutine.create(function() return pcall(coroutine.yield) end)))",
        // how deep coroutines nest
        R"(local deepest = 0
           local function nest(n) deepest = n return coroutine.wrap(function() return nest(n + 1) end)() end
           local ok, message = pcall(nest, 0) return ok, deepest, #message)",
        // what the debug library sees of them
        R"(local f = coroutine.wrap(function() end)
           local up, value = debug.getupvalue(f, 1)
           return debug.getinfo(coroutine.resume, "u").nups, debug.getinfo(coroutine.wrap, "S").what,
                  debug.getinfo(f, "u").nups, up, type(value), getfenv(coroutine.resume) == _G)",
        R"(local seen = {}
           debug.sethook(function(event)
               local info = debug.getinfo(2, "nS")
               seen[#seen + 1] = event .. " " .. tostring(info.name) .. " " .. info.what
           end, "cr")
           local co = coroutine.create(function() coroutine.yield() end)
           coroutine.resume(co)
           coroutine.wrap(function() end)()
           debug.sethook()
           return table.concat(seen, ", "))",
    };
    const test::LuaState plain;
    const test::LuaState watched;
    lua::ThreadWatch::of(watched);
    for (const char* chunk : kChunks) {
        const std::string expected = outcomeOf(plain, chunk);
        EXPECT_EQ(outcomeOf(watched, chunk), expected) << chunk;
        const lua::ThreadWatch::Scope scope(*lua::ThreadWatch::find(watched), watched);
        EXPECT_EQ(outcomeOf(watched, chunk), expected) << chunk << "\ninside a scope";
    }
}

void raiseStopped(lua_State* L, lua_Debug*) {
    lua::raise(L, "stopped");
}

/// Runs the chunk's loop under a watch, and hooks it from another OS thread after `delay`; the loop runs on a thread
/// of its own when `spawned`, and the hooking otherwise. Gives the loop's error.
std::string stopFromAnotherThread(const char* loop, std::chrono::microseconds delay, bool spawned) {
    const test::LuaState L;
    lua::ThreadWatch& watch = lua::ThreadWatch::of(L);
    std::string error;
    const auto run = [&] {
        const lua::ThreadWatch::Scope scope(watch, L);
        error = L.errorOf([&] {
            luaL_loadstring(L, loop);
            lua_call(L, 0, 0);
        });
    };
    const auto stop = [&] {
        std::this_thread::sleep_for(delay);
        watch.hookEveryInstruction(raiseStopped);
    };
    if (spawned) {
        std::thread other(run);
        stop();
        other.join();
    } else {
        std::thread other(stop);
        run();
        other.join();
    }
    return error;
}

// Whatever runs when the hook is asked for, and however briefly each coroutine runs, the loop ends. Coroutines come
// and go meanwhile, so that a thread that stopped running is collected while the other OS thread may be hooking.
TEST(ThreadWatch, HookingFromAnotherThreadStopsEveryShapeOfLoop) {
    const char* const kLoops[] = {
        "while true do end",
        "local function short() for _ = 1, 50 do end end "
        "while true do coroutine.wrap(short)() collectgarbage('step') end",
        "local function short() end local function middle() for _ = 1, 20 do coroutine.resume(coroutine.create(short)) "
        "end end while true do pcall(coroutine.wrap(middle)) end",
        "local spin = coroutine.wrap(function() while true do pcall(function() while true do end end) end end) "
        "while true do pcall(spin) end",
        "local text = ('x'):rep(10000) while true do pcall(string.rep, text, 20) end",
    };
    std::mt19937 random(7);
    for (const char* loop : kLoops) {
        for (int run = 0; run < 40; ++run) {
            const std::chrono::microseconds delay(std::uniform_int_distribution(0, 2000)(random));
            EXPECT_NE(stopFromAnotherThread(loop, delay, run % 2 == 1).find("stopped"), std::string::npos) << loop;
        }
    }
}

// A coroutine that did not run while the hook was asked for gets it when it next runs, also outside any scope.
TEST(ThreadWatch, AThreadThatRunsLaterIsHookedToo) {
    const test::LuaState L;
    lua::ThreadWatch& watch = lua::ThreadWatch::of(L);
    {
        const lua::ThreadWatch::Scope scope(watch, L);
        ASSERT_TRUE(L.run("spin = coroutine.wrap(function() while true do end end)"));
        watch.hookEveryInstruction(raiseStopped);
    }
    lua_sethook(L, nullptr, 0, 0);
    ASSERT_TRUE(L.run("ok, message = pcall(spin)"));
    EXPECT_TRUE(L.run(R"(assert(not ok and message:find("stopped"), message))"));
}

}  // namespace
}  // namespace qf
