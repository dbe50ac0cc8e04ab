// Whole instances on a simulated network.

#include <algorithm>

#include "endpoint.h"

namespace qf::rtmfp::sim {
namespace {

using testing::ElementsAre;

// About one message in eight may reach 29'999 bytes; the rest stay below 1500 and may be empty.
// The number in front keeps even empty ones distinct, and the running byte pattern exposes shifted
// or swapped pieces. Lengths come from the network's own generator, so a seed repeats them.
std::string numberedMessage(size_t number, Network& network) {
    const size_t length = network.random() % 8 == 0 ? network.random() % 30'000 : network.random() % 1500;
    std::string message(length, 0);
    for (size_t i = 0; i < length; ++i) message[i] = static_cast<char>(number + i * 7);
    return std::to_string(number) + ":" + message;
}

/// One direction of a stormy run.
struct Transfer {
    void start(Network& network, Endpoint& from, const Endpoint& to, Priority priority) {
        flow = from.openFlow(to.host.address(), "m", priority);
        for (size_t number = 0; number < 60; ++number) sent.push_back(numberedMessage(number, network));
    }

    /// With deadlines, every third message may be given up; the others must arrive.
    void writeNext(bool withDeadlines) {
        // The number of receipts is the index of the message about to be written. The rule has to
        // match the i % 3 test in check().
        const bool mayExpire = withDeadlines && receipts.size() % 3 == 0;
        receipts.push_back(
            Endpoint::write(*flow, sent[receipts.size()], mayExpire ? WriteDeadlines{150} : WriteDeadlines()));
        // Closing follows the last write directly, while messages may still be under way. After
        // this, writeNext() must not be called again, since sent has no further entry.
        if (receipts.size() == sent.size()) flow->close();
    }

    // Walks the sent and the arrived messages side by side, moving on in the arrivals only at a
    // match. If 0 expired and 1 and 2 came, message 0 finds no match and the iterator waits at 1.
    // A duplicate or a swapped message blocks the iterator, so arrivals are left over at the end.
    void check(const Endpoint& from, const Endpoint& to, bool withDeadlines) const {
        auto arrived = to.messages.begin();
        for (size_t i = 0; i < sent.size(); ++i) {
            const bool didArrive = arrived != to.messages.end() && *arrived == sent[i];
            if (didArrive) ++arrived;
            ASSERT_TRUE(from.results.contains(receipts[i])) << "message " << i;
            const bool delivered = from.results.at(receipts[i]);
            // A message reported delivered must have arrived. One reported failed needs a deadline
            // as its excuse, but it may have arrived all the same.
            EXPECT_TRUE(delivered ? didArrive : withDeadlines && i % 3 == 0) << "message " << i;
        }
        EXPECT_TRUE(arrived == to.messages.end()) << "a message came twice, changed or out of order";
    }

    Ref<SendFlow> flow;
    std::vector<std::string> sent;
    // receipts[i] belongs to sent[i], and the sender's results are looked up by it.
    std::vector<Ref<WriteReceipt>> receipts;
};

TEST(Network, EveryMessageIsDeliveredOnceInOrderOrReportedFailed) {
    // The second and third clocks start 4 s before the signed and the unsigned 32-bit limit, so
    // the run crosses them.
    constexpr Time kStarts[] = {0, 0x7fffffff - 4000, 0xffffffff - 4000};
    // Start time, loss and address change depend on the seed modulo 3, 7 and 4, so 168 seeds go
    // through their combinations twice. Address changes fall on even seeds and deadlines on odd
    // ones, so no run has both.
    for (uint64_t seed = 0; seed < 168; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const LeakCheck leakCheck;
        Network network(seed, kStarts[seed % 3]);
        const bool withDeadlines = seed % 2;
        Endpoint a(network, "a"), b(network, "b");
        // Every fifth seed gives b a capacity far below the longest messages, which approach
        // 30'000 bytes.
        b.capacity = seed % 5 == 0 ? 4096 : 1 << 20;

        // Both open at once.
        network.conditions = {.delay = 20, .loss = 0.1, .duplication = 0.05};
        network.conditions.jitter = 30;
        Transfer there, back;
        there.start(network, a, b, static_cast<Priority>(seed % kPriorityCount));
        back.start(network, b, a, 3);
        ASSERT_TRUE(network.runUntil([&] { return there.flow->isWritable() && back.flow->isWritable(); }, 95'000));
        // One session at each end: the two simultaneous openings must have merged into one that
        // carries both flows.
        EXPECT_EQ(a.instance().sessions().all().count() + b.instance().sessions().all().count(), 2);

        // Loss runs from 0 to 0.3 in steps of 0.05.
        network.conditions.loss = 0.05 * static_cast<double>(seed % 7);
        const uint64_t blackout = network.elapsed() + network.random() % 3000;
        // The subtraction is unsigned, so before the blackout it wraps to a huge number and the
        // packet passes. With a blackout at 5000, packets pass at 4999, are dropped from 5000 to
        // 13'000 and pass again from 13'001.
        network.filter = [&](const Datagram&) { return network.elapsed() - blackout > 8000; };
        if (seed % 4 == 0) network.after(1500, [&] { a.host.moveTo(network.newAddress()); });
        // Both directions are written in step, so testing one of them is enough. The pauses are
        // below 100 ms, which keeps all 60 writes within 6 s.
        while (there.receipts.size() < there.sent.size()) {
            there.writeNext(withDeadlines);
            back.writeNext(withDeadlines);
            network.runFor(static_cast<Duration>(network.random() % 100));
        }

        // An end has finished when its own 60 writes each have a result and it has logged
        // "complete".
        const auto finished = [](const Endpoint& end) {
            return end.results.size() == 60 && std::count(end.events.begin(), end.events.end(), "complete");
        };
        ASSERT_TRUE(network.runUntil([&] { return finished(a) && finished(b); }, 900'000));
        there.check(a, b, withDeadlines);
        back.check(b, a, withDeadlines);

        a.instance().shutdown(CloseReason::local);
        b.instance().shutdown(CloseReason::local);
        EXPECT_TRUE(network.runUntil([&] { return a.host.shutdownComplete() && b.host.shutdownComplete(); }, 91'000));
    }
}

// Members are destroyed in reverse order: the endpoints first, then the network they use, and the
// leak check last. Endpoints declared inside a test are gone before all of these.
struct Pair : testing::Test {
    Ref<SendFlow> connect(Endpoint& from, Endpoint& to, std::string_view metadata = "m", Priority priority = 3) {
        auto flow = from.openFlow(to.host.address(), metadata, priority);
        EXPECT_TRUE(network.runUntil([&] { return flow->isWritable(); }, 10'000));
        return flow;
    }

    LeakCheck leakCheck;
    Network network;
    Endpoint a{network, "a"};
    Endpoint b{network, "b"};
};

TEST_F(Pair, TwoSessionsShareABottleneck) {
    Endpoint c(network, "c");
    network.conditions.jitter = 1;
    network.throttle(c.host.address(), {.bytesPerSecond = 500'000, .queueBytes = 20'000});
    std::map<std::string, double> arrived;
    c.onMessage = [&](RecvFlow& flow) {
        // Taking the messages out each time keeps the newest at index 0 and stops 10'000-byte
        // messages from piling up.
        arrived[flow.metadata()] += static_cast<double>(std::exchange(c.messages, {})[0].size());
    };

    const auto early = connect(a, c, "early");
    const auto late = connect(b, c, "late");
    for (SendFlow* flow : {early.get(), late.get()}) {
        // Each flow gets 30 MB. The link carries at most 23 MB in the 46 s of the test, so neither
        // sender runs dry and both stay limited by the link.
        for (int i = 0; i < 3000; ++i) flow->write(Data(10'000));
        network.runFor(3000);
    }
    // Drops what came while early had the link to itself; only the next 40 s count.
    arrived.clear();
    network.runFor(40'000);
    EXPECT_NEAR(arrived["early"] / (arrived["early"] + arrived["late"]), 0.5, 0.1);
    // At least 17 of the possible 20 MB, so that a fair split of a badly used link does not pass.
    EXPECT_GT(arrived["early"] + arrived["late"], 0.85 * 500'000 * 40);
    EXPECT_NEAR(early->currentRate() + late->currentRate(), 475'000, 50'000);
}

TEST_F(Pair, HighestPriorityOvertakesBulk) {
    network.throttle(b.host.address(), {.bytesPerSecond = 500'000, .queueBytes = 20'000});
    const auto bulk = connect(a, b, "bulk", 0);
    const auto urgent = connect(a, b, "urgent", 7);
    // This needs 10 s on the link, so it is still far from complete when the urgent message is
    // written.
    bulk->write(Data(5'000'000));
    network.runFor(2000);

    Endpoint::write(*urgent, std::string(50'000, 'u'));
    // 50'000 bytes take 100 ms at full rate and a full queue adds 40 ms. Behind the rest of the
    // bulk message they would need about 8 s.
    ASSERT_TRUE(network.runUntil([&] { return !b.messages.empty(); }, 400));
    EXPECT_EQ(b.messages[0].size(), 50'000);
}

TEST_F(Pair, AFlowToAnEPDWaitsForAddressesAndThenSharesTheSession) {
    const auto first = a.instance().openFlowToEPD(asBytes("b"), "m", 3, nullptr);
    Endpoint stranger(network, "stranger");
    // The flow knows only the identity "b". The stranger is tried at once and b after 700 ms; the
    // stranger does not answer a hello meant for someone else.
    first->open({&stranger.host.address(), 1}, 0);
    first->open({&b.host.address(), 1}, 700);
    ASSERT_TRUE(network.runUntil([&] { return first->isWritable(); }, 2000));
    // 700 ms of delay, then four handshake packets of 10 ms each.
    EXPECT_EQ(network.elapsed(), 740);
    EXPECT_THAT(stranger.events, ElementsAre("unmatched hello"));
    // A session with "b" exists by now, so this flow needs neither an address nor any waiting.
    EXPECT_TRUE(a.instance().openFlowToEPD(asBytes("b"), "m", 3, nullptr)->isWritable());

    Endpoint::write(*first, "hello");
    network.runFor(100);
    const RecvFlow& incoming = *b.incoming.at(0);
    // Each end's near nonce is the other's far nonce.
    EXPECT_EQ(incoming.getNearNonce(), first->getFarNonce());
    EXPECT_EQ(incoming.getFarNonce(), first->getNearNonce());
    EXPECT_EQ(incoming.copyFarCertificate(), toData(asBytes("a")));
    EXPECT_NEAR(first->sessionSmoothedRTT(), 20, 4);

    const auto reply = b.instance().openReturnFlow(incoming, "r", 65536, 3, nullptr);
    ASSERT_TRUE(reply->setReturnFlowAssociation(incoming));
    Endpoint::write(*reply, "back");
    network.runFor(100);
    // The association made by b has to lead a from the incoming reply back to the flow it answers.
    EXPECT_EQ(a.incoming.at(0)->associatedSendFlow(), first.get());
}

TEST_F(Pair, AFlowWithoutEPDIsNotHandedToAPeerWithAnEmptyIdentity) {
    const auto lonely = a.openFlow(network.newAddress());
    Endpoint nameless(network, "");
    connect(nameless, a);
    // The session that came in from elsewhere must leave this flow waiting for its own address.
    EXPECT_EQ(lonely->session(), nullptr);
}

TEST_F(Pair, AnOpenFailsAfter95SecondsToASilentPortOrTheSameIdentity) {
    Endpoint twin(network, "a");
    a.openFlow(network.newAddress());
    a.openFlow(twin.host.address());
    // One millisecond short of the limit nothing may be reported; the next one must close both
    // flows.
    network.runFor(94'999);
    EXPECT_THAT(a.events, ElementsAre());
    network.runFor(1);
    EXPECT_THAT(a.events, ElementsAre("closed 0", "closed 0"));
}

TEST_F(Pair, ShutdownDoesNotWaitForASessionThatNeverOpened) {
    a.openFlow(network.newAddress());
    a.instance().shutdown(CloseReason::local);
    // Runs only what is due now, so shutdown cannot be waiting for the 95 s of the pending open.
    // Afterwards openFlow() yields null.
    network.runFor(0);
    EXPECT_TRUE(a.host.shutdownComplete());
    EXPECT_THAT(a.events, ElementsAre("closed 0"));
    EXPECT_FALSE(a.openFlow(b.host.address()));
}

TEST_F(Pair, TheLosersLateKeyingSparesTheSessionButARestartReplacesIt) {
    // "b" has the larger hash, so its opening wins.
    std::vector<Datagram> keyings;
    // Keeps back every keying packet from a, so the session can only come from b's opening. The
    // first one is replayed later.
    network.filter = [&](const Datagram& datagram) {
        constexpr size_t kFirstChunkOffset = 7;
        if (datagram.source != a.host.address() || datagram.bytes[kFirstChunkOffset] != 0x38) return true;
        keyings.push_back(datagram);
        return false;
    };
    a.openFlow(b.host.address());
    const auto flow = connect(b, a);
    network.filter = nullptr;
    const auto isOpenAfterKeying = [&] {
        // Hands b the same bytes twice. The first time they count as the losing side's late keying
        // and the session stays; the second time, 1500 ms later, they count as a restart and end
        // it.
        b.instance().onReceivePacket(keyings.at(0).bytes, a.host.address(), b.instance().interfaceIDs()[0]);
        network.runFor(1500);
        return flow->isOpen();
    };
    EXPECT_TRUE(isOpenAfterKeying());
    EXPECT_FALSE(isOpenAfterKeying());
}

TEST_F(Pair, AVanishedPeerFailsWhatWasWritten) {
    auto doomed = std::make_unique<Endpoint>(network, "doomed");
    const auto flow = connect(a, *doomed);
    doomed.reset();
    const auto receipt = Endpoint::write(*flow, std::string(100'000, 'x'));
    network.runFor(119'000);
    // The write stays pending for 119 s after the peer has gone, and must have failed by 131 s.
    EXPECT_TRUE(receipt->isPending());
    network.runFor(12'000);
    EXPECT_THAT(a.events, ElementsAre("closed 0"));
    EXPECT_FALSE(a.results.at(receipt));
}

TEST_F(Pair, TheUserMayShutDownFromACallback) {
    const auto flow = connect(a, b);
    // Shuts b down while it is still delivering a message. The other 99 must not reach the user,
    // the incoming flow is reported cut off, and a still gets a result for each write.
    b.onMessage = [&](RecvFlow&) { b.instance().shutdown(CloseReason::abort); };
    for (int i = 0; i < 100; ++i) Endpoint::write(*flow, "message");
    network.runFor(1000);
    EXPECT_THAT(b.messages, ElementsAre("message"));
    EXPECT_THAT(b.events, ElementsAre("cut off"));
    EXPECT_TRUE(b.host.shutdownComplete());
    EXPECT_EQ(a.results.size(), 100);
}

TEST_F(Pair, AnAnsweredRejectionIsNotHeldAgainstTheSession) {
    const auto lasting = connect(a, b, "lasting");
    Endpoint::write(*lasting, "first");
    // Further apart than a session may go unanswered, and the receiver has nothing else to send.
    for (int round = 0; round < 2; ++round) {
        const auto unwanted = connect(a, b, "unwanted");
        Endpoint::write(*unwanted, "enough");
        network.runFor(1000);
        b.incoming.back()->close();
        // Longer than the 119 to 131 s after which a vanished peer ends a session, so a rejection
        // wrongly counted as unanswered would show here.
        network.runFor(130'000);
    }
    // These are the two unwanted flows; closing the lasting one would add a third entry.
    EXPECT_THAT(a.events, ElementsAre("closed 0", "closed 0"));
    EXPECT_TRUE(lasting->isOpen());
}

TEST_F(Pair, GroupFlowsGoToTheGroupManagerOrAreRejected) {
    struct Manager : IGroupManager, IAPIAdapter {
        IAPIAdapter& adapterFace() override { return *this; }
        void closeAllGroups() override { log.push_back("closed"); }
        void onRecvFlow(RecvFlow& flow) override { flow.accept(1024, nullptr, ReceiveMode::inOrder); }
        void onRecvFlowMessage(RecvFlow&, void*, Bytes bytes, uint64_t, size_t) override {
            log.emplace_back(asText(bytes));
        }
        std::vector<std::string> log;
    };
    // No group manager is set yet, so b rejects the flow. The test's own reference ends with the
    // statement, here and below.
    Endpoint::write(*connect(a, b, "com.vexor.rtmfp.group/28"), "unheard");
    network.runFor(100);
    EXPECT_THAT(a.events, ElementsAre("closed 0"));

    const auto manager = makeRef<Manager>();
    b.instance().setGroupManager(manager);
    Endpoint::write(*connect(a, b, "com.vexor.rtmfp.group/28"), "join");
    // "2x" is not hexadecimal, so this counts as an ordinary flow and goes to the endpoint rather
    // than the manager.
    Endpoint::write(*connect(a, b, "com.vexor.rtmfp.group/2x"), "plain");
    network.runFor(100);
    b.instance().shutdown(CloseReason::local);
    // No time passes after shutdown(), so the groups must be closed within the call itself.
    EXPECT_THAT(manager->log, ElementsAre("join", "closed"));
    EXPECT_THAT(b.messages, ElementsAre("plain"));
}

}  // namespace
}  // namespace qf::rtmfp::sim
