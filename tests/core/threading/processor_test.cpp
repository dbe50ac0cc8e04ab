/*
 * Follows processors through their life: the order of their work, their end after the last strong
 * release, failure, and lookup by id. A `Recorded` or a `Probe` receives an event for each call to
 * the handler, and the tests compare these events in order. Pausing a processor lets messages pile
 * up, so that their order is decided before any is handled. The destructor of `Recorded` accepts
 * only "terminate" and "release", so an event that a test did not expect makes it fail.
 */
#include "core/threading/processor.h"

#include <stdexcept>

#include "core/threading/processor_registry.h"
#include "core/threading/recording.h"

namespace qf::test {
namespace {

using Processors = MessagingTest;

TEST_F(Processors, HandleMessagesInOrderAndOnlyOneMeansFront) {
    Recorded p;
    p.pause();
    const auto data = copyData(asBytes("payload"));
    // Only the value 1 means front. The queue grows from 0 to 0, 2 and then to 1, 0, 2.
    for (const uint32_t atFront : {0, 2, 1}) {
        QFMessaging_Processor_enqueueExternalMessage(p.weak.get(), atFront, selector(std::to_string(atFront)),
                                                     data.get());
    }
    // The exception is dropped, and "last" shows that the processor goes on.
    p.run([] { throw std::runtime_error("dropped"); });
    p.send("last");
    p.resume();
    p.expect({"external 1 payload", "external 0 payload", "external 2 payload", "external last"});
}

TEST_F(Processors, FinishTheirWorkAfterTheLastStrongReleaseThenRefuseMore) {
    WeakProcessor weak;
    {
        Recorded p;
        weak = p.weak;
        p.onIdle = [&] { return p.events.put("idle"), false; };
        p.pause();
        // Two requests for idle work before it runs lead to one call, as the single "idle" event
        // shows.
        weak->enqueueIdle();
        weak->enqueueIdle();
        // The processor is still paused, so it cannot end yet. It takes one more message through
        // the weak reference, but no new strong reference can be had.
        p.processor.reset();
        p.send("late");
        EXPECT_FALSE(strongRef(weak.get()));
        EXPECT_TRUE(QFMessaging_Processor_maybeStillRunning(weak.get()));
        p.resume();
        p.expect({"external late", "idle"});
    }
    EXPECT_TRUE(weak->didTerminate());
    EXPECT_FALSE(weak->enqueueExternalMessage(selector("refused"), copyData({})));
    // The processor has terminated, yet it counts while `weak` refers to it. `TearDown` expects 0
    // once that is gone.
    EXPECT_EQ(QFMessaging_countActiveProcessors(), 1);
}

TEST_F(Processors, StillCountWhileTheirThreadTerminatesThem) {
    const int before = QFMessaging_countActiveProcessors();
    Probe probe;
    // Holds the processor's thread inside `terminate`, so that the count can be read at that
    // moment.
    probe.onTerminate = [&] {
        probe.events.put("terminating");
        probe.gate.take();
    };
    QFMessaging_Processor* processor = QFMessaging_Processor_create("test", new RecordingHandler(probe));
    EXPECT_EQ(probe.events.take(), "init");
    QFMessaging_Processor_strongRelease(processor);
    EXPECT_EQ(probe.events.take(), "terminating");
    // The caller holds nothing now, but the counts wait for no handler.
    EXPECT_EQ(QFMessaging_countActiveProcessors(), before + 1);
    probe.gate.put(true);
    EXPECT_THAT(probe.events.take(2), testing::ElementsAre("terminate", "release"));
    // "release" is sent from the handler's destructor, and the count may fall slightly later.
    EXPECT_TRUE(eventually([&] { return QFMessaging_countActiveProcessors() == before; }));
}

TEST_F(Processors, OneDroppedWithAWeakReleaseStillEndsItsHandler) {
    Probe probe;
    // No strong release ever comes, and still the handler must get its `terminate` and be
    // destroyed. Waiting for "release" also keeps the probe alive for as long as the handler uses
    // it.
    QFMessaging_Processor_weakRelease(QFMessaging_Processor_create(nullptr, new RecordingHandler(probe)));
    EXPECT_THAT(probe.events.take(3), testing::ElementsAre("init", "terminate", "release"));
}

TEST_F(Processors, PulseOvertakesQueuedMessages) {
    Recorded p;
    p.pause();
    p.send("queued");
    // The delay has passed by the time the processor resumes, so the pulse is due together with
    // the queued message and goes first.
    p.weak->enqueuePulseAfterDelay(1e-9);
    p.resume();
    p.expect({"pulse", "external queued"});
}

TEST_F(Processors, EndlessIdleWorkStarvesNeitherMessagesNorPulses) {
    // Atomic because the processor's thread reads it, and declared before `p` because idle calls
    // go on until `p` has ended.
    std::atomic<bool> wantsMore = true;
    Recorded p;
    p.onIdle = [&] { return wantsMore.load(); };
    p.weak->enqueueIdle();
    p.weak->enqueuePulseAfterDelay(0);
    p.expect({"pulse"});
    p.send("between");
    p.expect({"external between"});
    // Ends the idle loop before the destructor of `p` waits for the termination.
    wantsMore = false;
}

TEST_F(Processors, PreparedMessageCanBeSentAgainButKeepsNobodyRunning) {
    QFMessaging_ExternalMessage* message = nullptr;
    {
        Recorded p;
        // The message refers to its processor without keeping it alive. Otherwise the destructor
        // of `p` would wait in vain for "terminate".
        message = QFMessaging_ExternalMessage_create(p.weak.get(), 0, selector("again"), copyData(asBytes("x")).get());
        EXPECT_TRUE(QFMessaging_ExternalMessage_enqueue(message));
        EXPECT_TRUE(QFMessaging_ExternalMessage_enqueue(message));
        p.expect({"external again x", "external again x"});
    }
    EXPECT_FALSE(QFMessaging_ExternalMessage_enqueue(message));
    // A refused message still belongs to the caller, who has to release it.
    QFMessaging_ExternalMessage_release(message);
}

TEST_F(Processors, FailedOneAnswersWithItsFirstFailure) {
    Recorded client;
    Probe probe;
    const auto failed = Processor::create("fails", std::make_unique<RecordingHandler>(probe));
    failed->handlerDidFail(selector("error"), copyData(asBytes("first")));
    failed->handlerDidFail(selector("error"), copyData(asBytes("second")));
    // The handler gets nothing after the failure, so no "external ignored" turns up among the
    // probe's events.
    failed->enqueueExternalMessage(selector("ignored"), nullptr);
    const auto request = Request::send({client.weak}, failed.get(), selector("work"), nullptr);
    // The answer has the status done and carries the selector and data of the first failure. The
    // handler never sees the request.
    client.expect({"done error first"});
    // The handler is terminated and destroyed although `failed` still holds the processor.
    EXPECT_THAT(probe.events.take(3), testing::ElementsAre("init", "terminate", "release"));
}

class Registry : public MessagingTest {
protected:
    // Factories stay registered after a test, so they are added once for the whole suite. They
    // capture nothing and reach the probe of the current test through the static pointer.
    static void SetUpTestSuite() {
        // A factory that returns null passes the id on to the next one.
        QFMessaging_addHandlerFactory([](const char*) -> QFMessaging_Handler* { return nullptr; });
        QFMessaging_addHandlerFactory([](const char* id) -> QFMessaging_Handler* {
            return std::string_view(id).starts_with("test:") ? new RecordingHandler(*probe_) : nullptr;
        });
    }
    Registry() { probe_ = &probe; }

    Probe probe;

private:
    static inline Probe* probe_;
};

TEST_F(Registry, FindsRunningProcessorsAndBroadcastsToThem) {
    const auto first = processorForId("test:a");
    const auto other = processorForId("test:b");
    EXPECT_EQ(processorForId("test:a").get(), first.get());
    EXPECT_NE(other.get(), first.get());
    EXPECT_EQ(QFMessaging_Processor_createForId("unknown"), nullptr);

    broadcastExternalMessage(selector("all"), nullptr);
    // The two processors work independently, so their events may mix.
    EXPECT_THAT(probe.events.take(4), testing::UnorderedElementsAre("init", "init", "external all", "external all"));

    testing::internal::CaptureStderr();
    QFMessaging_DEBUG_listActiveProcessors();
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("Message processor ID test:b\n"));
}

TEST_F(Registry, SuccessorStartsOnlyWhenItsPredecessorHasTerminated) {
    // Each termination takes one value from the gate, so this test has to put two.
    probe.onTerminate = [this] { probe.gate.take(); };
    // The strong reference is a temporary that ends with this statement, so the processor starts
    // to terminate while `old` still refers to it.
    const WeakProcessor old(processorForId("test:restart").get());
    EXPECT_EQ(probe.events.take(), "init");

    const auto successor = processorForId("test:restart");
    EXPECT_NE(successor.get(), old.get());
    // Waiting for a timer of another queue gives a successor that would not wait the time to show it.
    Recorded clock;
    clock.weak->enqueuePulseAfterDelay(0.03);
    clock.expect({"pulse"});

    probe.gate.put(true);
    // A successor that did not wait would have put its "init" here first.
    EXPECT_EQ(probe.events.take(), "terminate");
    EXPECT_THAT(probe.events.take(2), testing::UnorderedElementsAre("release", "init"));
    EXPECT_EQ(processorForId("test:restart").get(), successor.get());
    // Lets the successor terminate too. Without it `TearDown` would wait for a processor stuck at
    // the gate.
    probe.gate.put(true);
}

}  // namespace
}  // namespace qf::test
