/*
 * Puts a small class around a shared integer and sends its objects through Lua states, packed
 * bytes and transit queues. The integer's use count is the measure throughout: it tells how many
 * copies of a box are alive, and so whether each one was copied and finalized when it should be.
 * Lua scripts check the methods and values from the other side.
 */
#include <gmock/gmock.h>

#include <memory>

#include "core/lua/binding/cargo.h"
#include "core/lua/binding/object.h"
#include "support/lua_state.h"

namespace qf {
namespace {

using testing::HasSubstr;

struct Box {
    std::shared_ptr<int> content;
};

// Serves both as a method and as a property. The exception for an empty box reaches Lua as an
// error with the same text.
int peek(Box& self, lua_State* L) {
    if (!self.content) throw std::runtime_error("the box is empty");
    return lua::results(L, *self.content);
}

// `close` and `__gc` share one function, so it runs a second time when a closed box is collected
// and must bear that. The empty entry ends the list.
const lua::Method kMethods[] = {{"peek", lua::method<peek>}, {"close", lua::reset<Box>}, {"__gc", lua::reset<Box>}, {}};
const lua::Method kProperties[] = {{"content", lua::method<peek>}, {}};
const lua::Class<Box> kBox({.name = "Box", .copy = lua::copy<Box>, .methods = kMethods, .properties = kProperties});

// A method taken from a box can be called on anything, so self is checked first: a file, a string
// and a table are each refused by class name.
TEST(DirectObject, MethodsCheckSelfAndTurnExceptionsIntoErrors) {
    const test::LuaState L;
    kBox.push(L, std::make_shared<int>(7));
    lua_setglobal(L, "box");
    EXPECT_TRUE(L.run(R"(
        assert(box:peek() == 7 and box.content == 7 and box.other == nil and box.__gc == nil)
        assert(getmetatable(box) == "Box")
        for _, other in ipairs{io.stdout, "box", {}} do
            assert(select(2, pcall(box.peek, other)):find("Box expected"))
        end
        box:close()
        assert(select(2, pcall(box.peek, box)) == "the box is empty")
    )"));
}

TEST(DirectObject, PackedBytesHoldTheirOwnCopyUntilFinalized) {
    const auto content = std::make_shared<int>(7);
    std::vector<void*> packed;
    {
        const test::LuaState sender;
        kBox.push(sender, content);
        // The call without a buffer gives the size and makes no copy: the count stays at 2, for
        // the test and the box in Lua.
        packed.resize(HxDirectObject_packFromLua(sender, -1, nullptr, 0));
        EXPECT_EQ(content.use_count(), 2);
        HxDirectObject_packFromLua(sender, -1, packed.data(), 0);
    }
    const test::LuaState receiver;
    HxDirectObject_unpack(packed.data(), receiver);
    // The sender is closed by now, so the three holders are the test, the packed bytes and the
    // unpacked box. Unpacking copies from the bytes, which therefore still need to be finalized.
    EXPECT_EQ(content.use_count(), 3);
    HxDirectObject_finalizePacked(packed.data());
    EXPECT_EQ(content.use_count(), 2);
}

// Two equal cargoes are queued but only one is taken out, so the other is still waiting when the
// queue is destroyed.
TEST(Transit, CargoArrivesWholeAndWhatIsDroppedIsFinalized) {
    const auto content = std::make_shared<int>(7);
    const test::LuaState L;
    lua::TransitQueue queue(HxTransitQueue_createQueue(0));
    for (int i = 0; i < 2; ++i) {
        lua::Cargo cargo;
        // The explicit length keeps the zero byte inside the text. Keys and values are added in
        // turn, so t[1] becomes a table whose key `true` holds an empty table.
        cargo.table(3).field("text", std::string_view("a\0b", 3)).field(1, lua::Cargo().table(1).add(true).table(0));
        cargo.add("box").object(&kBox, Box{content});
        // leak gives up the cargo, which belongs to the queue from here on.
        HxTransitQueue_enqueueAndReleaseCargo(queue.get(), cargo.leak());
    }
    ASSERT_EQ(HxTransitQueue_dequeueToLuaState(L, queue.get(), 0, 0), 1);
    lua_setglobal(L, "t");
    EXPECT_TRUE(L.run(R"(assert(t.text == "a\0b" and next(t[1][true]) == nil and t.box.content == 7))"));
    queue.reset();
    // What remains is the test's own pointer and the box in the global `t`; the box in the
    // undelivered cargo is gone.
    EXPECT_EQ(content.use_count(), 2);
}

TEST(Transit, ValuesThatCannotTravelRaiseAndQueueNothing) {
    const test::LuaState L;
    const lua::TransitQueue queue(HxTransitQueue_createQueue(0));
    for (const char* source : {"return {print}", "local t = {} t.t = t return t", "return io.stdout"}) {
        // ASSERT_TRUE leaves just this lambda when it fails, not the test.
        const auto enqueue = [&] {
            ASSERT_TRUE(L.run(source));
            HxTransitQueue_enqueueToQueue(L, -1, queue.get());
        };
        EXPECT_THAT(L.errorOf(enqueue), HasSubstr("transit")) << source;
    }
    // An empty queue shows that the values refused halfway, such as the table with a function in
    // it, left no partial cargo behind.
    EXPECT_EQ(HxTransitQueue_dequeueToLuaState(L, queue.get(), 0, 0), 0);
}

}  // namespace
}  // namespace qf
