/*
 * Tests requests between a client and a worker: responses, priorities, cancellation and the effect
 * on lifetimes. `Request::send` gives the client its side, and the worker's handler passes on the
 * other side through the `requests` channel. Dropping the client's side cancels the request, and
 * dropping the worker's side without a final response orphans it. Events are compared as in the
 * processor tests, so a response or priority change too many makes the destructor of `Recorded`
 * fail.
 */
#include "core/threading/request.h"

#include <atomic>

#include "core/threading/recording.h"

namespace qf::test {
namespace {

using Requests = MessagingTest;

// Both processors are checked for leftover events when this is destroyed, the worker first.
struct Conversation {
    ClientRequest send(std::string_view name, const RequestOptions& options = {}) {
        return Request::send({client.weak}, worker.weak.get(), selector(name), nullptr, options);
    }
    /// The worker's side of a request that was sent as "work", once the message that brought it has let go.
    WorkerRequest receive() {
        // When "next" has been handled, the message with the request is gone. The returned
        // reference is then the only one on the worker's side, which the test of orphaning needs.
        worker.send("next");
        worker.expect({"request 0 work", "external next"});
        return worker.requests.take();
    }

    Recorded client;
    Recorded worker;
};

bool respond(const WorkerRequest& request, RequestStatus status, std::string_view name) {
    return request->respond(status, selector(name), nullptr);
}

TEST_F(Requests, EndWithTheFinalResponse) {
    Conversation c;
    const auto request = c.send("work");
    const auto work = c.receive();
    EXPECT_TRUE(work->respond(RequestStatus::partial, selector("some"), copyData(asBytes("1"))));
    EXPECT_TRUE(respond(work, RequestStatus::done, "all"));
    // Once the final response is accepted, both kinds of response are refused.
    EXPECT_FALSE(respond(work, RequestStatus::partial, "more"));
    EXPECT_FALSE(respond(work, RequestStatus::done, "again"));
    // The request is over, so the worker must not hear of this. A "priority 5" event would fail
    // the check at its end.
    request->setPriority(5);
    c.client.expect({"partial some 1", "done all"});
}

TEST_F(Requests, JumpQueuesOnlyWhereAsked) {
    Conversation c;
    c.worker.pause();
    c.worker.send("queued");
    // The request overtakes "queued" at the worker. The first response does the same at the
    // client, but the second one joins the back of the queue.
    const auto request =
        c.send("work", {.priority = 3, .placement = Placement::front, .firstResponse = Placement::front});
    c.worker.resume();
    c.worker.expect({"request 3 work", "external queued"});

    const auto work = c.worker.requests.take();
    c.client.pause();
    c.client.send("queued");
    respond(work, RequestStatus::partial, "first");
    respond(work, RequestStatus::done, "second");
    c.client.resume();
    c.client.expect({"partial first", "external queued", "done second"});
}

TEST_F(Requests, PriorityChangesAreCoalesced) {
    Conversation c;
    c.worker.pause();
    const auto request = c.send("work");
    // The request has not been delivered yet, so it arrives with priority 1 and no separate change
    // is reported.
    request->setPriority(1);
    c.worker.resume();
    c.worker.expect({"request 1 work"});

    c.worker.pause();
    c.worker.send("queued");
    // Three changes during the pause become one event with the last value, and it overtakes the
    // queued message.
    for (const int priority : {2, 3, 4}) request->setPriority(priority);
    c.worker.resume();
    c.worker.expect({"priority 4", "external queued"});

    c.worker.pause();
    // The worker already knows 4, so going to 5 and back leaves nothing to report.
    for (const int priority : {5, 4}) request->setPriority(priority);
    c.worker.resume();
    respond(c.worker.requests.take(), RequestStatus::done, "no news");
    c.client.expect({"done no news"});
}

TEST_F(Requests, OneCancelledEarlyIsNeverSeen) {
    Conversation c;
    c.worker.pause();
    // The returned reference is not kept, so the request is cancelled before the paused worker
    // gets to it.
    c.send("dropped at once");
    c.worker.resume();
}

TEST_F(Requests, CancellingTellsTheWorkerOnceAndDropsResponsesOnTheirWay) {
    Conversation c;
    const auto request = c.send("work");
    const auto work = c.receive();
    // Keeps the partial response in the client's queue until the request has been cancelled. It
    // was accepted, but it must not be delivered any more.
    c.client.pause();
    EXPECT_TRUE(respond(work, RequestStatus::partial, "too late"));
    // Setting this priority cancels just as `cancel` does, and both together give the worker one
    // event.
    request->setPriority(kCancelledPriority);
    request->cancel();
    c.client.resume();
    c.worker.expect({"priority -10000"});
    EXPECT_FALSE(respond(work, RequestStatus::done, "refused"));
}

TEST_F(Requests, KeepTheWorkerRunningUntilOrphaned) {
    Conversation c;
    const auto request = c.send("work");
    auto work = c.receive();
    c.worker.processor.reset();
    // The open request alone now keeps the worker running, so a strong reference can still be had.
    EXPECT_TRUE(strongRef(c.worker.weak.get()));
    // Drops the last reference on the worker's side without a final response, which the client
    // sees as "orphaned".
    work.reset();
    c.client.expect({"orphaned"});
    EXPECT_FALSE(strongRef(c.worker.weak.get()));
}

TEST_F(Requests, AProcessorCanAskItself) {
    Recorded p;
    const auto request = Request::send({p.weak}, p.weak.get(), selector("work"), nullptr);
    // `take` would block the processor's own thread for good if the request had not been handled
    // before. The order of the queue ensures that it has.
    p.run([&] { respond(p.requests.take(), RequestStatus::done, "myself"); });
    p.expect({"request 0 work", "done myself"});
}

void recordResponse(void* events, Request*, QFMessaging_RequestStatus status, Selector* name, Data* data) {
    static_cast<Events*>(events)->put(describe(static_cast<RequestStatus>(status)) + describe(name, data));
}

TEST_F(Requests, CallbackGetsEveryResponseButNoneForARefusal) {
    Events responses;
    const auto send = [&](Processor* worker) {
        // Takes over the reference that the function returns, which is null when the request is
        // refused.
        return ClientRequest::adopt(QFMessaging_Processor_externalClientCreateAndEnqueueRequest(
            recordResponse, &responses, worker, 7, selector("work"), nullptr));
    };
    // The destructor of the temporary waits for "release", so the processor has ended when the
    // next line runs.
    const WeakProcessor ended = Recorded().weak;
    EXPECT_FALSE(send(ended.get()));
    EXPECT_FALSE(send(nullptr));

    Recorded worker;
    const auto request = send(worker.weak.get());
    worker.expect({"request 7 work"});
    // The worker's reference is a temporary that goes at the end of this statement, so "orphaned"
    // follows the partial response.
    EXPECT_TRUE(respond(worker.requests.take(), RequestStatus::partial, "some"));
    // "partial some" comes first, so the two refused requests did not call back.
    EXPECT_THAT(responses.take(2), testing::ElementsAre("partial some", "orphaned"));
}

TEST_F(Requests, CancellationAndFinalResponseEndARequestOnce) {
    struct Answering : Handler {
        explicit Answering(std::atomic<int>& count) : accepted(count) {}
        void request(Request& request, int32_t, Selector*, Data*) override {
            // Adds 1 if the response was accepted and 0 if cancellation came first.
            accepted += request.respond(RequestStatus::done, nullptr, nullptr);
        }
        std::atomic<int>& accepted;
    };
    std::atomic<int> accepted = 0, delivered = 0;
    const auto count = [](void* total, Request*, uint32_t, Selector*, Data*) {
        ++*static_cast<std::atomic<int>*>(total);
    };

    auto worker = Processor::create("answers", std::make_unique<Answering>(accepted));
    for (int round = 0; round < 20000; ++round) {
        const auto request = Request::send({.callback = count, .context = &delivered}, worker.get(), nullptr, nullptr);
        // Makes 0 to 49 calls before the request is dropped, so that the cancellation meets the
        // answer at varying moments.
        for (int delay = round % 50; delay > 0; --delay) request->setPriority(delay);
    }
    const WeakProcessor weak(worker.get());
    worker.reset();
    // Waits for the end because the handler adds to `accepted` only after `respond` has returned.
    EXPECT_TRUE(eventually([&] { return weak->didTerminate(); }));
    // Each accepted answer must reach the callback, and a cancelled request must not call it.
    EXPECT_EQ(accepted, delivered);
}

}  // namespace
}  // namespace qf::test
