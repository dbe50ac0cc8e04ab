/*
 * Tests an established session by exchanging hand-written packets with a host, once for each role
 * it can have in the handshake. The cases cover packet headers and round-trip timing, closing and
 * keepalives, address changes, and splitting and joining packets; a last test checks the
 * congestion window alone. The peer's mode is 1 or 2 and the host's is the other, so expected
 * flags are written as a constant minus peer.mode. Times are simulated and exact, so changing a
 * timer means changing these numbers.
 */
#include "wire_fixture.h"

namespace qf::rtmfp::sim {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::MatchesRegex;
using testing::SizeIs;
using testing::StartsWith;

struct OpenSession : EitherRole {
    size_t sessionCount() { return host.instance().sessions().all().count(); }
    void sendWithHeader(uint8_t flags, const std::string& rest) {
        peer.sendPlain(peer.farSessionID, hex(toHex(Data{static_cast<uint8_t>(flags | peer.mode)}) + rest),
                       peer.farKeyValue);
    }
};
INSTANTIATE_TEST_SUITE_P(, OpenSession, testing::Bool(), roleName);

TEST_P(OpenSession, HeadersCarryModeKeyAndEchoAndFeedTheRoundTrip) {
    const auto flow = openFlow();
    network.runFor(100);
    // The header carries the timestamp 1234 and the echo d090. Of the chunks only the ping is
    // answered; the empty one, the unknown 90 and the ff padding are passed over.
    sendWithHeader(0x0c, "1234 d090" + chunk(0x00, "") + chunk(0x90, "aa") + chunk(0x01, "beef") + "ffffffff");
    const WirePacket reply = peer.packets().at(0);
    // Flags 0x0f - mode are timestamp and echo plus the host's mode, for example 0x0e when the
    // peer uses 1. Ticks last 4 ms, so d0a9 - d090 = 25 ticks gives the round trip of 100 ms.
    EXPECT_EQ(std::tuple(reply.sessionID, reply.flags, reply.times, reply.keyValue),
              std::tuple(0x04030201, 0x0f - peer.mode, "d0a91234", 0xabcd));
    EXPECT_THAT(reply.chunks, ElementsAre("41:beef"));

    network.runFor(8);
    // This packet has an echo but no timestamp, so the host echoes 1234 again, moved on by the 8
    // ms or two ticks it held it: 1236. The 0x80 sent here comes back as 0x40.
    sendWithHeader(0x84, "d092" + chunk(0x01, ""));
    const WirePacket later = peer.packets().at(0);
    EXPECT_EQ(std::tuple(later.flags, later.times), std::tuple(0x4f - peer.mode, "d0ab1236"));
    EXPECT_EQ(std::tuple(flow->sessionSmoothedRTT(), flow->sessionERTO()), std::tuple(100, 449));

    peer.mode ^= 3;
    EXPECT_THAT(answerTo(chunk(0x01, "")), IsEmpty()) << "the host's own mode";
}

TEST_P(OpenSession, ClosedByThePeerItLingers19Seconds) {
    WirePeer impostor(network, host.host);
    impostor.sendPlain(peer.farSessionID, hex(toHex(Data{peer.mode}) + chunk(0x0c, "")), peer.farKeyValue);
    // The ping behind the close gets no answer, as the session has ended by then.
    EXPECT_THAT(answerTo(chunk(0x0c, "") + chunk(0x01, "")), ElementsAre("4c:"));
    network.runFor(18'999);
    // A repeated close is still acknowledged but does not restart the 19 s, since the session is
    // gone one millisecond later.
    EXPECT_THAT(answerTo(chunk(0x0c, "")), ElementsAre("4c:"));
    network.runFor(1);
    EXPECT_EQ(sessionCount(), 0);
}

TEST_P(OpenSession, WithoutFlowsItClosesAndAsksUntilAnswered) {
    // The first close request comes after 300 s without flows, then one every 5 s until the 4c
    // ends the session at once.
    EXPECT_THAT(sendingTimes(310'000), ElementsAre(300'000, 305'000, 310'000));
    EXPECT_THAT(peer.chunks(5000), ElementsAre("0c:"));
    peer.send(chunk(0x4c, ""));
    EXPECT_EQ(sessionCount(), 0);
}

TEST_P(OpenSession, UnansweredKeepalivesBackOffAndEndIt) {
    const auto flow = openFlow();
    flow->session()->setKeepaliveInterval(40'000);
    flow->session()->setNoProgressLimit(30'000);
    // A new session counts as last active a millisecond before it was made.
    EXPECT_THAT(peer.chunks(39'999), ElementsAre("01:"));
    peer.send(chunk(0x41, ""));
    EXPECT_THAT(sendingTimes(40'000), ElementsAre(40'000));
    // The answered ping's timer ran out too, so the first timeout is already 4243 ms.
    EXPECT_THAT(sendingTimes(30'000), ElementsAre(4243, 10'243, 18'728, 28'728));
    EXPECT_THAT(peer.chunks(9000), ElementsAre("0c:"));
    EXPECT_THAT(host.events, ElementsAre("closed 0"));
    network.runFor(90'000);
    EXPECT_EQ(sessionCount(), 0);
}

TEST_P(OpenSession, AnInstanceThatIsSilentForAnHourPings) {
    // Two hours keep the session's own keepalive out of the way, so the ping after one hour has
    // another cause.
    openFlow()->session()->setKeepaliveInterval(7'200'000);
    EXPECT_THAT(peer.chunks(3'599'999), IsEmpty());
    EXPECT_THAT(peer.chunks(1), ElementsAre("01:"));
}

TEST_P(OpenSession, MovesOnlyWhenItsProbeComesBackFromTheNewAddress) {
    const auto flow = openFlow();
    const Sockaddr home = peer.address(), away = network.newAddress();
    network.runFor(2000);
    peer.moveTo(away);
    const auto probes = answerTo("");
    ASSERT_THAT(probes, ElementsAre(MatchesRegex("01:0002000000.{8}")));
    EXPECT_THAT(answerTo(""), IsEmpty()) << "one probe a second";

    const std::string reply = chunk(0x41, probes[0].substr(3));
    peer.moveTo(network.newAddress());
    // The right answer from a third address moves nothing, because the probe went to away.
    peer.send(reply);
    EXPECT_EQ(flow->copyPeerAddress(), home);
    peer.moveTo(away);
    peer.send(reply);
    EXPECT_EQ(flow->copyPeerAddress(), away);
    EXPECT_EQ(host.instance().sessions().sessionForAddress(home), nullptr);
}

TEST_P(OpenSession, ReassemblesPacketsWithinLimits) {
    const std::string mode = toHex(Data{peer.mode});
    const auto piece = [](const char* header, const std::string& bytes) { return chunk(0x7f, header + bytes); };
    // The last fragment comes first and fragment 0 twice, where the first copy counts. Joined,
    // they read mode, 01 0002 bbcc, which is one ping.
    EXPECT_THAT(answerTo(piece("00 07 02", "cc") + piece("80 07 00", mode + "01") + piece("80 07 00", "ff") +
                         piece("80 07 01", "0002bb") + chunk(0x01, "dd")),
                ElementsAre("41:bbcc", "41:dd"));

    const std::string ping = mode + chunk(0x01, "");
    // A fragment inside a reassembled packet is ignored, while the ping after it is answered.
    EXPECT_THAT(answerTo(piece("00 08 00", mode + piece("00 09 00", ping) + chunk(0x01, "ee"))), ElementsAre("41:ee"));
    EXPECT_THAT(answerTo(piece("00 08 00", "03" + chunk(0x01, ""))), IsEmpty()) << "another mode";
    // The mode and the ping header take 4 bytes, so this fills the packet to exactly 8000. One
    // byte more and it is dropped.
    const std::string padding(2 * (8000 - 4), 'f');
    EXPECT_THAT(answerTo(piece("00 08 00", ping + padding)), SizeIs(1));
    EXPECT_THAT(answerTo(piece("00 08 00", ping + padding + "ff")), IsEmpty());

    for (const char* header : {"80 01 00", "80 02 00", "80 03 00", "80 04 00"}) peer.send(piece(header, ping));
    EXPECT_THAT(answerTo(piece("00 05 00", ping)), IsEmpty()) << "a fifth packet";
    network.runFor(1000);
    // Had packet 1 still been held, its last fragment would complete it and bring a second reply.
    EXPECT_THAT(answerTo(piece("00 01 01", "") + piece("00 05 00", ping)), SizeIs(1)) << "the four have gone stale";
}

TEST_P(OpenSession, SendsTheLargestChunkInFragments) {
    EXPECT_THAT(answerTo(chunk(0x01, std::string(2 * 4996, 'a'))), ElementsAre(StartsWith("41:")));
    EXPECT_THAT(answerTo(chunk(0x01, std::string(2 * 4998, 'a'))), IsEmpty());
    const auto pieces = answerTo(chunk(0x01, std::string(2 * 4997, 'a')));
    ASSERT_THAT(pieces, SizeIs(7));
    // A variable-length number: bytes with the high bit set continue it, and the first byte
    // without it ends it.
    const std::string packetID = "([89a-f].)*[0-7].";
    // 1385 is 4997 in hex. The first piece holds 6 header bytes and 794 of payload, the last 203;
    // five of 800 between them make 4997.
    EXPECT_THAT(pieces[0], MatchesRegex("7f:80" + packetID + "000.d090411385a{1588}"));
    EXPECT_THAT(pieces[6], MatchesRegex("7f:00" + packetID + "06a{406}"));
}

TEST(CongestionWindow, GrowsAndShrinksByTemper) {
    // A lossAt of 0 skips the loss. Progress is reported from a full window down by the
    // acknowledged bytes.
    const auto after = [](uint32_t lossAt, uint32_t acknowledged, Temper temper) {
        CongestionWindow window;
        if (lossAt) window.onLoss(lossAt, temper);
        if (acknowledged) window.onProgress(window.size(), window.size() - acknowledged, temper);
        return window.size();
    };
    EXPECT_EQ(after(0, 1200, Temper::aggressive), 4272);
    // Before any loss the window of 3072 grows by the bytes acknowledged, but by at most 1500 at
    // once.
    EXPECT_EQ(after(0, 2000, Temper::aggressive), 4572);
    EXPECT_EQ(after(0, 1200, Temper::timeCritical), 3373);
    EXPECT_EQ(after(0, 1200, Temper::yielding), 3072 + 6 * 24);
    EXPECT_EQ(after(100'000, 0, Temper::aggressive), 87'500);
    EXPECT_EQ(after(100'000, 0, Temper::yielding), 50'000);
    // Half of 4000 would be 2000, so the minimum of 3072 applies. Aggressive keeps seven eighths
    // of 100'000 but only half of 64'000, where timeCritical still keeps seven eighths.
    EXPECT_EQ(after(4000, 0, Temper::aggressive), 3072);
    EXPECT_EQ(after(64'000, 5000, Temper::aggressive), 32'000 + 2 * 48);
    EXPECT_EQ(after(64'000, 5000, Temper::timeCritical), 56'000 + 2 * 24);
}

}  // namespace
}  // namespace qf::rtmfp::sim
