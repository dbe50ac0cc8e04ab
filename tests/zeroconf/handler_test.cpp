// What the system's service never does is played here by a fake; the debug delegate is the witness.

#include <gmock/gmock.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>

#include "support/waiting.h"
#include "zeroconf/bonjour/debug_delegate.h"
#include "zeroconf/bonjour/lua/rx_delegate.h"
#include "zeroconf/bonjour/system_handler.h"
#include "zeroconf/bonjour/txt_record.h"

namespace qf::zeroconf::bonjour {
namespace {

using namespace std::string_literals;
using platform::dnssd::Error;
using platform::dnssd::Opened;
using platform::dnssd::Reply;
using testing::ElementsAre;

/// What the test and the fake service share. Ids count from 1.
struct Network {
    struct Line {
        platform::WakeUp readable = *platform::WakeUp::create();
        test::Channel<std::pair<std::vector<Reply>, Error>> results;
    };

    void deliver(uint64_t id, std::vector<Reply> replies, Error error = 0) {
        // Id 1 is lines[0]. The delivery is queued before the signal, so a thread that wakes up
        // finds it there.
        lines[id - 1].results.put({std::move(replies), error});
        lines[id - 1].readable.signal();
    }

    // A deque, because each FakeRequest keeps a reference to its line, and emplace_back leaves
    // references to elements intact. Lines stay when their requests are closed, so an id remains
    // one more than its index.
    std::deque<Line> lines;
    std::optional<int> descriptorOfAll;
    std::atomic<int> open{0};
    std::atomic<int> descriptorsAskedFor{0};
};

struct FakeRequest final : platform::dnssd::Request {
    explicit FakeRequest(Network& shared) : network(shared), line(network.lines.emplace_back()) { ++network.open; }
    ~FakeRequest() override { --network.open; }

    uint64_t id() const override { return number; }
    Error updateTxt(const std::string&) override { return -65540; }

    int descriptor() const override {
        ++network.descriptorsAskedFor;
        return network.descriptorOfAll.value_or(line.readable.descriptor());
    }

    Error takeReplies(std::vector<Reply>& replies) override {
        line.readable.clear();
        auto [arrived, error] = line.results.take();
        replies = arrived;
        return error;
    }

    Network& network;
    Network::Line& line;
    // Declared after line, whose initializer adds the new element; the size already counts it, so
    // the first id is 1.
    const uint64_t number = network.lines.size();
};

struct FakeService final : platform::dnssd::Service {
    explicit FakeService(Network& shared) : network(shared) {}

    Error buildTxtRecord(const TxtMap&, std::string&) override { return 0; }
    Opened publish(const platform::dnssd::Registration&) override { return open(); }
    Opened resolve(const std::string&, const std::string&, const std::string&) override { return open(); }
    Opened browse(const std::string& type, const std::string&) override {
        if (type == "_huge._tcp") throw std::bad_alloc();
        return open();
    }

    Opened open() { return {0, std::make_unique<FakeRequest>(network)}; }

    Network& network;
};

class HandlerTest : public testing::Test {
protected:
    HandlerTest() {
        handler.start();
        // The start comes first, so its events are not among the lines. Adding the witness twice
        // must not double what it reports, and waiting for the second call puts it in place before
        // the test body begins.
        handler.addDelegate(witness);
        handler.addDelegate(witness).wait();
    }

    static uint64_t idOf(QFBonjour::Future result) { return vexor::any_cast<long long>(result.get().value); }
    QFBonjour::Future browse(const char* type = "_photo._tcp") { return handler.browseForServices({.type = type}); }

    Network network;
    test::Channel<std::string> lines;
    const std::shared_ptr<Delegate> witness =
        std::make_shared<QFBonjourDebugDelegate>([this](const char* line) { lines.put(line); });
    // Declared last and thus destroyed first, while the witness, its channel and the network still
    // exist.
    QFBonjourHandlerImpWin32 handler{std::make_unique<FakeService>(network)};
};

TEST_F(HandlerTest, BrowseAndResolveRepliesBecomeEventsAndBadOnesAreDropped) {
    // The reply with an error gives no line. In the flags, 2 tells an added service from a removed
    // one and 1 announces more replies, so 3 is an addition with more=1.
    network.deliver(idOf(browse()), {{-65537}, {0, 3, "A", "_t.", "local."}, {0, 0, std::string(2000, 'B')}});
    EXPECT_EQ(lines.take(),
              "QFBonjourBrowserDidAddService( browserRequestId=1, name='A', type='_t.', domain='local.', more=1 )\n");
    EXPECT_THAT(lines.take(), AllOf(testing::StartsWith("QFBonjourBrowserDidRemoveService("), testing::SizeIs(1023)));

    // The first reply is dropped for its TXT data of 1025 bytes; the last has neither port nor
    // text and is still reported.
    network.deliver(idOf(handler.resolveService("A", "_t.", "local.")),
                    {{.host = "192.0.2.1", .txt = std::string(1025, '\0')},
                     {.host = "192.0.2.2", .port = 80, .txt = "\3a=1\1b"},
                     {.host = "fe80::1%1"}});
    EXPECT_THAT(
        lines.take(2),
        ElementsAre(
            "QFBonjourDidResolveService( resolveRequestId=2, ip='192.0.2.2', isIPv6=0, port=80, txt='a=1, b' )\n",
            "QFBonjourDidResolveService( resolveRequestId=2, ip='fe80::1%1', isIPv6=1, port=0, txt='' )\n"));
}

TEST_F(HandlerTest, ARegistrationThatIsWithdrawnIsReportedOnceAndForgotten) {
    const uint64_t id = idOf(handler.publishService({"A", "_t", 80}));
    EXPECT_EQ(static_cast<int64_t>(handler.updatePublishedService(id, {}).get().platform_code), -65540);
    // The second reply lacks the flag 2 and withdraws the name, which ends the request. The third
    // then gives no line, as the next line taken is that of the stop.
    network.deliver(id, {{0, 2, "A", "_t.", "local."}, {0, 0}, {0, 2, "late"}});
    EXPECT_THAT(lines.take(2),
                ElementsAre("QFBonjourDidPublishService( serviceId=1, name='A._t.local.' )\n",
                            "QFBonjourDidStopPublishService( serviceId=1, result.code=0, result.platform_code=0 )\n"));
    EXPECT_EQ(handler.stopPublishService(id).get().code, ResultCode::invalidArgument);
    handler.stop();
    EXPECT_EQ(lines.take(), "QFBonjourWillStop()\n");
}

TEST_F(HandlerTest, AfterABrokenConnectionEveryCallIsAnsweredAndStartRecovers) {
    network.deliver(idOf(browse()), {}, -65537);
    // The handler notices the break in its own time, so browsing is repeated until it is refused.
    ASSERT_TRUE(test::eventually([&] { return browse().get().code == ResultCode::notStarted; }));

    EXPECT_EQ(handler.start().get().code, ResultCode::success);
    EXPECT_EQ(network.open, 0);
    EXPECT_EQ(browse().get().code, ResultCode::success);
    EXPECT_EQ(browse("_huge._tcp").get().code, ResultCode::outOfMemory);
}

TEST_F(HandlerTest, ADescriptorThatIsHungUpCountsAsABrokenConnection) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const platform::Descriptor readEnd(ends[0]);
    // With no writer left, the read end polls as hung up from the start, without a reply or an
    // error from the service.
    close(ends[1]);
    network.descriptorOfAll = readEnd.get();

    browse().wait();
    EXPECT_EQ(browse().get().code, ResultCode::notStarted);
}

TEST_F(HandlerTest, WithAHundredRequestsOpenTheResponderWakesOnlyForWork) {
    constexpr int kRequests = 100;
    for (int i = 0; i < kRequests; ++i) browse().wait();
    const int before = network.descriptorsAskedFor;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Each pass asks for every descriptor, and the pass after the last job may not have begun yet.
    EXPECT_LE(network.descriptorsAskedFor - before, 2 * kRequests);

    network.deliver(kRequests, {{0, 2}});
    // Closing request 99 must not disturb the delivery that waits for request 100.
    handler.stopBrowseForServices(kRequests - 1).wait();
    EXPECT_THAT(lines.take(), testing::HasSubstr("browserRequestId=100"));
    handler.stop().wait();
    EXPECT_EQ(network.open, 0);
}

TEST_F(HandlerTest, AStartThatFailsIsReportedToTheDelegatesThatRemain) {
    const auto deaf = [] { return std::make_shared<QFBonjourDebugDelegate>([](const char*) { ADD_FAILURE(); }); };
    const auto removed = deaf();
    handler.addDelegate(removed);
    handler.removeAllDelegates();
    handler.stop().wait();
    // The temporary is the only owner on this side. As it must hear nothing of the start below,
    // the handler may not keep its delegates alive.
    handler.addDelegate(deaf());
    handler.addDelegate(witness);
    handler.start();
    handler.stop();
    // The successful start and stop give four lines, removed here so that only the failed start is
    // left to compare.
    lines.take(4);

    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // With a soft limit of 0 no further descriptor can be opened, while those already open go on
    // working. The hard limit is kept, so the soft one can be raised again, which happens before
    // the checks.
    const rlimit noDescriptors{0, limit.rlim_max};
    setrlimit(RLIMIT_NOFILE, &noDescriptors);
    const ResultCode code = handler.start().get().code;
    setrlimit(RLIMIT_NOFILE, &limit);

    EXPECT_EQ(code, ResultCode::startOrStopFailed);
    EXPECT_THAT(lines.take(2), ElementsAre("QFBonjourWillStart()\n",
                                           "QFBonjourDidNotStart( result.code=2, result.platform_code=0 )\n"));
}

TEST(TxtRecord, MalformedEntriesAreLeftOutAndTheFirstOfAKeyWins) {
    // Each entry begins with its length. Left out are the one without a key, the empty one, the
    // second a, and the last, whose octal 11 promises 9 bytes where 3 remain. Only the first =
    // separates key and value, and b and B are different keys. The suffix s keeps the zero byte
    // from ending the string.
    EXPECT_EQ(parseTxtRecord(asBytes("\3a=1\2=x\1b\0\3a=2\5c=d=e\2B=\11cut"s)),
              (TxtMap{{"a", "1"}, {"b", ""}, {"c", "d=e"}, {"B", ""}}));
}

TEST(Properties, AValueOfNoKnownTypeCannotTravel) {
    EXPECT_NO_THROW(lua::toTransitCargo({{"nested", vexor::AnyMap{{"number", 0.5}}}}));
    // The nested map above is accepted, so it is the empty value that is refused, by an exception
    // rather than by leaving it out.
    EXPECT_THROW(lua::toTransitCargo({{"empty", vexor::any()}}), vexor::bad_any_cast);
}

}  // namespace
}  // namespace qf::zeroconf::bonjour
