#include "wire_fixture.h"

namespace qf::rtmfp::sim {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::MatchesRegex;
using testing::SizeIs;
using testing::StartsWith;

struct Sending : EitherRole {
    void SetUp() override {
        EitherRole::SetUp();
        flow = openFlow();
    }

    Ref<WriteReceipt> write(std::string_view message, WriteDeadlines deadlines = {}) {
        return Endpoint::write(*flow, message, deadlines);
    }

    /// One message of one byte in each packet.
    void sendSingly(int count) {
        for (int i = 0; i < count; ++i) {
            receipts.push_back(write("x"));
            peer.packets();
        }
    }

    std::string delivered() const {
        std::string marks;
        for (const auto& receipt : receipts) marks += receipt->isDelivered() ? '+' : '-';
        return marks;
    }

    Ref<SendFlow> flow;
    std::vector<Ref<WriteReceipt>> receipts;
};
INSTANTIATE_TEST_SUITE_P(, Sending, testing::Bool(), roleName);

TEST_P(Sending, OptionsTravelUntilTheFirstAcknowledgement) {
    write("A");
    write("");
    EXPECT_THAT(peer.packets().at(0).chunks, ElementsAre("10:8003010102006d0041", "11:00"));
    peer.send(chunk(0x51, "03 40 02"));

    write(std::string(2 * 1164 + 1, 'a'));
    flow->close();
    EXPECT_THAT(peer.chunks(),
                ElementsAre(MatchesRegex("10:10030301(61){1164}"), MatchesRegex("10:30030402(61){1164}"), "11:2161"));
}

TEST_P(Sending, ReadsRangesAndBitmaps) {
    for (int i = 0; i < 14; ++i) receipts.push_back(write("x"));
    peer.packets();
    peer.send(chunk(0x51, "03 40 0f"));
    EXPECT_EQ(delivered(), "--------------") << "beyond what was written";
    peer.send(chunk(0x51, "03 40 01  00 01  81ffffffffffffffff7f 05  00"));
    EXPECT_EQ(delivered(), "+-++----------");
    peer.send(chunk(0x50, "03 40 01  50 05"));
    EXPECT_EQ(delivered(), "+-++--+-+-+-+-");
}

TEST_P(Sending, ThreeLaterAcknowledgementsMeanALoss) {
    sendSingly(5);
    EXPECT_THAT(answerTo(chunk(0x51, "03 40 00 00 00")), IsEmpty());
    EXPECT_THAT(answerTo(chunk(0x51, "03 40 00 00 01")), IsEmpty());
    EXPECT_THAT(answerTo(chunk(0x51, "03 40 00 00 02")), ElementsAre("10:0003010178"));
}

TEST_P(Sending, ABurstThatIsLostWholeIsRepeated) {
    sendSingly(6);
    write("x");
    EXPECT_THAT(peer.chunks(2999), IsEmpty());
    EXPECT_THAT(peer.chunks(1), SizeIs(7));
}

TEST_P(Sending, AbandonedDataNeverHidesTheLossOfLiveData) {
    sendSingly(1);
    const auto late = write("late", {.afterFirstTransmission = 10});
    peer.packets();
    EXPECT_THAT(peer.chunks(3000), ElementsAre("10:8003010102006d0078", "11:02"));
    EXPECT_FALSE(host.results.at(late));

    peer.send(chunk(0x51, "03 40 01"));
    write(std::string(3000, 'a'))->abandon();
    EXPECT_THAT(peer.chunks(), ElementsAre("10:12030302", "11:32", "11:22"));
    EXPECT_THAT(peer.chunks(5000), ElementsAre("10:22030500"));
    EXPECT_LT(flow->deliveryRatio(network.now()), 1);
}

TEST_P(Sending, AFullPeerIsProbed) {
    sendSingly(1);
    peer.sendPlain(peer.farSessionID,
                   hex(toHex(Data{static_cast<uint8_t>(4 | peer.mode)}) + "d090" + chunk(0x51, "03 00 01")),
                   peer.farKeyValue);
    write("y");
    EXPECT_THAT(peer.chunks(), ElementsAre("18:03"));
    EXPECT_THAT(sendingTimes(5000), ElementsAre(1000, 2414, 4413));
    EXPECT_THAT(answerTo(chunk(0x51, "03 01 01")), ElementsAre("10:0003020179"));
}

TEST_P(Sending, ARejectedFlowFinishesAndKeepsItsIDFor130Seconds) {
    sendSingly(1);
    const std::string rejection = chunk(0x5e, "03 2a");
    EXPECT_THAT(answerTo(rejection + rejection + chunk(0x51, "03 00 01")), ElementsAre("10:03030200"));
    EXPECT_THAT(host.events, ElementsAre("closed 42"));
    EXPECT_FALSE(host.results.at(receipts[0]));
    peer.send(chunk(0x51, "03 00 02"));

    // An acknowledgement of more than was written ends the packet, but only for a flow that is known.
    const std::string knocking = chunk(0x51, "03 00 7f") + chunk(0x01, "");
    network.runFor(129'999);
    EXPECT_THAT(answerTo(knocking), IsEmpty());
    network.runFor(1);
    EXPECT_THAT(answerTo(knocking), ElementsAre("41:"));
}

TEST_P(Sending, HighPrioritiesGoFirstAndAreTimeCritical) {
    const auto urgent = host.openFlow(peer.address(), "m", 4);
    write("normal");
    Endpoint::write(*urgent, "urgent");
    const auto packets = peer.packets();
    EXPECT_EQ(std::tuple(packets.at(0).flags & 0x80, packets.at(1).flags & 0x80), std::tuple(0x80, 0));
}

struct Receiving : EitherRole {
    /// A chunk of the peer's flow 9, which carries the metadata "m". `numbers` are sequence number and offset.
    static std::string data(uint8_t flags, const std::string& numbers, std::string_view text = "") {
        return chunk(0x10, toHex(Data{static_cast<uint8_t>(flags | 0x80)}) + "09" + numbers + "02006d 00" +
                               toHex(asBytes(text)));
    }
};
INSTANTIATE_TEST_SUITE_P(, Receiving, testing::Bool(), roleName);

TEST_P(Receiving, AcknowledgesEverySecondPacketOrAfter200Milliseconds) {
    EXPECT_THAT(answerTo(data(0, "0101", "a") + chunk(0x11, "00 62")), ElementsAre("51:09880002"));
    EXPECT_THAT(answerTo(data(0, "0301", "c")), IsEmpty());
    EXPECT_THAT(answerTo(data(0, "0402", "d")), ElementsAre("51:09880004"));
    network.runFor(1000);
    peer.send(data(0, "0501", "e"));
    EXPECT_THAT(sendingTimes(1000), ElementsAre(200));
    EXPECT_THAT(answerTo(chunk(0x18, "09")), ElementsAre("51:09880005"));
    EXPECT_THAT(answerTo(data(0, "0501", "e")), SizeIs(1));
    EXPECT_THAT(host.messages, ElementsAre("a", "b", "c", "d", "e"));
}

TEST_P(Receiving, PutsFragmentsTogetherAndDropsWhatWasGivenUp) {
    peer.send(data(0x10, "0101", "lost "));
    peer.send(data(0x10, "0404", "a") + data(0x20, "0606", "c"));
    peer.packets();
    EXPECT_THAT(answerTo(data(0x00, "0a0a", "z") + data(0x30, "0505", "b")), ElementsAre("51:0988000101020200"));
    EXPECT_THAT(host.messages, IsEmpty());

    EXPECT_THAT(answerTo(data(0x02, "0300")), ElementsAre("51:098800060200"));
    EXPECT_THAT(host.messages, ElementsAre("abc"));
    EXPECT_THAT(answerTo(data(0x21, "0c01", "tail without a head")), ElementsAre("51:0988000c"));
    EXPECT_THAT(host.messages, ElementsAre("abc", "z"));
    EXPECT_THAT(host.events, ElementsAre("complete"));

    EXPECT_THAT(answerTo(data(0, "0d01", "beyond the end")), IsEmpty());
    network.runFor(119'999);
    peer.send(data(0, "0101", "again"));
    EXPECT_THAT(host.incoming, SizeIs(1));
    network.runFor(1);
    peer.send(data(0, "0101", "again"));
    EXPECT_THAT(host.incoming, SizeIs(2));
}

TEST_P(Receiving, SurvivesTheHighestNumbers) {
    const std::string highest = "81ffffffffffffffff7f";
    EXPECT_THAT(answerTo(data(0, highest + "01", "last") + chunk(0x11, "00 61")), ElementsAre("51:098800" + highest));
    EXPECT_THAT(host.messages, ElementsAre("last"));
}

TEST_P(Receiving, ListsAsManyRangesAsFit) {
    std::string chunks;
    for (uint64_t number = 2; number <= 1300; number += 2) {
        const std::string digits = toHex(EncodedVLU(number).bytes());
        chunks += number == 2 ? data(0, "0202") : chunk(0x10, "00 09" + digits + digits);
    }
    host.capacity = 1024;
    EXPECT_THAT(answerTo(chunks), ElementsAre("51:090100" + std::string(2 * (1195 - 6), '0')));
}

TEST_P(Receiving, ModesDeliverEarlyOrHoldBack) {
    host.mode = ReceiveMode::onArrival;
    host.capacity = 1024;
    peer.send(data(0, "0303", "early"));
    EXPECT_THAT(host.messages, ElementsAre("early"));
    peer.packets();
    EXPECT_THAT(answerTo(data(0x10, "0101", std::string(1100, 'x'))), ElementsAre("51:0901010000"))
        << "full, yet one block";

    host.incoming[0]->setReceiveMode(ReceiveMode::hold);
    EXPECT_THAT(answerTo(data(0x20, "0202", "!")), ElementsAre("51:090003"));
    host.incoming[0]->setReceiveMode(ReceiveMode::inOrder);
    EXPECT_THAT(peer.chunks(), ElementsAre("51:090103"));
    EXPECT_THAT(host.messages, SizeIs(2));
}

TEST_P(Receiving, OptionsDecideWhetherAFlowIsOffered) {
    const auto flow = openFlow();
    const std::pair<const char*, bool> kCases[] = {{"", false},
                                                   {"02006d 0105", false},
                                                   {"02006d 02c628", true},
                                                   {"02006d 020a7f", false},
                                                   {"02006d 020a03", true}};
    int flowID = 10;
    for (const auto& [options, offered] : kCases) {
        const std::string id = std::to_string(flowID++);
        const std::vector<std::string> acceptance{"51:" + id + "880001"},
            rejection{"5e:" + id + "00", "51:" + id + "0001"};
        EXPECT_EQ(answerTo(chunk(0x10, "80" + id + "0101" + options + "00")), offered ? acceptance : rejection)
            << options;
    }
    EXPECT_EQ(host.incoming.at(1)->associatedSendFlow(), flow.get());
}

TEST_P(Receiving, AClosedFlowReportsItUntilTheSenderIsHeard) {
    answerTo(data(0, "0101"));
    host.incoming[0]->close();
    EXPECT_THAT(peer.chunks(6000), ElementsAre("5e:0900", "5e:0900"));
    EXPECT_THAT(answerTo(data(0, "0201")), ElementsAre("5e:0900", StartsWith("51:09")));
    EXPECT_THAT(peer.chunks(60'000), IsEmpty());
    EXPECT_THAT(host.messages, SizeIs(1));
}

}  // namespace
}  // namespace qf::rtmfp::sim
