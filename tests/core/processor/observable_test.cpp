#include "core/processor/observable.h"

#include "core/processor/running_processor.h"

namespace qf::test {
namespace {

/// An observable whose callback writes its events into the global `events`, and then raises.
class ObservableTest : public testing::Test {
protected:
    ObservableTest() {
        inUniverse(processor, [this](lua_State* L) {
            runLua(L, R"(
                rawset(_G, "events", {})
                return function(kind, value) events[#events + 1] = kind .. "=" .. tostring(value) error("raised") end
            )");
            observable = Ref(QFRxNativeObservable_pushNew_L(L));
            lua_setfield(L, LUA_REGISTRYINDEX, "object");
            QFRxNativeObservable_setCancelHandler(observable.get(), noteEnd, this);
        });
    }

    ~ObservableTest() override { collectObject(); }

    static void noteEnd(void* self, Observable*, int stillRunning) {
        static_cast<ObservableTest*>(self)->ends.push_back(stillRunning);
    }

    void collectObject() {
        inUniverse(processor, [](lua_State* L) { runLua(L, "debug.getregistry().object = nil collectgarbage()"); });
    }

    std::string events() {
        std::string text;
        inUniverse(processor, [&](lua_State* L) {
            runLua(L, "return table.concat(events, ' ')");
            text = lua_tostring(L, -1);
        });
        return text;
    }

    const StrongProcessor processor = startLuaProcessor(":lua:observer");
    Ref<Observable> observable;
    std::vector<int> ends;
};

TEST_F(ObservableTest, EventsArriveInOrderUpToTheRunThatEndsTheStream) {
    inUniverse(processor, [this](lua_State*) {
        QFRxNativeObservable_sendNumber(observable.get(), 1.5);
        QFRxNativeObservable_sendData(observable.get(), "blob", 4);
        QFRxNativeObservable_sendData(observable.get(), nullptr, 4);
        QFRxNativeObservable_sendQFMData(observable.get(), nullptr);
        QFRxNativeObservable_sendCompletedAndRelease(QFRxNativeObservable_retain(observable.get()));
        QFRxNativeObservable_sendBoolean(observable.get(), 0);
    });
    const std::string delivered = "data=1.5 data=blob data=nil done=nil data=false";
    EXPECT_EQ(events(), delivered);
    EXPECT_TRUE(observable->isDone());

    QFRxNativeObservable_sendString(observable.get(), "late");
    EXPECT_EQ(events(), delivered);
    collectObject();
    EXPECT_EQ(ends, std::vector{0});
}

TEST_F(ObservableTest, AnErrorEndsTheStreamAndALateHandlerIsCalledAtOnce) {
    QFRxNativeObservable_sendErrorString(observable.get(), "failed");
    EXPECT_EQ(events(), "error=failed");
    inUniverse(processor, [this](lua_State*) { observable->setCancelHandler(noteEnd, this); });
    EXPECT_EQ(ends, (std::vector{0, 0}));
}

TEST_F(ObservableTest, CollectingTheObjectCancelsAndUndeliveredBlobsAreFreed) {
    const uint64_t space = QFMessaging_Data_totalSpace();
    collectObject();
    EXPECT_EQ(ends, std::vector{1});
    EXPECT_TRUE(observable->isDone());

    QFRxNativeObservable_sendData(observable.get(), "blob", 4);
    EXPECT_EQ(events(), "");
    observable.reset();
    EXPECT_EQ(QFMessaging_Data_totalSpace(), space);
}

}  // namespace
}  // namespace qf::test
