/*
 * Drives the opening handshake of one host from a scripted peer that sends chunks written in hex
 * and reads the replies back as "type:digits" strings. Responder lets the peer open: the cookie in
 * the host's 70 has to return in a 38 before the host sends its 78. Initiator lets the host open
 * and captures its first hello and tag during construction. Time is simulated, so repeat schedules
 * are compared to the millisecond. The substr offsets depend on the field lengths used here.
 */
#include "wire_fixture.h"

namespace qf::rtmfp::sim {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::MatchesRegex;
using testing::SizeIs;
using testing::StartsWith;

struct Responder : WireFixture {
    /// With its length in front.
    std::string fetchCookie() {
        // The one-byte tag 77 puts the cookie field 3 + 2 + 2 = 7 characters into "70:0177...".
        // Its 74 digits are the length 0x24, or 36 bytes, and then 72 digits. A longer tag would
        // shift the offset.
        peer.sendStartup(chunk(0x30, "00 77"));
        return peer.chunks().at(0).substr(7, 74);
    }

    std::vector<std::string> key(const std::string& cookie, const std::string& rest = "04 77697265 02abcd 58") {
        peer.sendStartup(chunk(0x38, "01020304" + cookie + rest));
        return peer.chunks();
    }
};

TEST_F(Responder, SendsHelloAndKeying) {
    peer.sendStartup(chunk(0x30, "04 686f7374 a1a2a3"));
    const WirePacket hello = peer.packets().at(0);
    EXPECT_EQ(std::tuple(hello.sessionID, hello.flags, hello.times, hello.keyValue), std::tuple(0, 0x0b, "d090", 0));
    ASSERT_THAT(hello.chunks, ElementsAre(MatchesRegex("70:03a1a2a324.{72}686f7374")));
    EXPECT_TRUE(host.instance().sessions().all().isEmpty());

    // Three tag bytes move the cookie field to 3 + 2 + 6 = 11. The peer's session ID 01020304 is
    // read low byte first, so the answer goes to 0x04030201.
    peer.sendStartup(chunk(0x38, "01020304" + hello.chunks[0].substr(11, 74) + "04 77697265 02abcd 58"));
    const WirePacket keying = peer.packets().at(0);
    EXPECT_EQ(std::tuple(keying.sessionID, keying.flags, keying.keyValue), std::tuple(0x04030201, 0x0b, 0));
    EXPECT_THAT(keying.chunks, ElementsAre(MatchesRegex("78:0200000002....58")));

    // The same identity and key with a newly fetched cookie must repeat the first answer, session
    // ID 2 included. A changed key gets session ID 3 instead, after a 4c.
    EXPECT_EQ(key(fetchCookie()), keying.chunks);
    EXPECT_THAT(key(fetchCookie(), "05 6f74686572 02abcd 58"), IsEmpty()) << "another peer at that address";
    EXPECT_THAT(key(fetchCookie(), "04 77697265 021111 58"), ElementsAre("4c:", StartsWith("78:03"))) << "a restart";
}

TEST_F(Responder, AnswersOneHelloOfADatagramAndOnlyItsOwn) {
    const std::string hello = chunk(0x30, "00 77");
    // The hello for "x" is only reported. Of the three that name nobody, two plain and one wrapped
    // in a fragment, just one is answered.
    peer.sendStartup(chunk(0x30, "01 78 77") + hello + hello + chunk(0x7f, "00 01 00 03" + hello));
    EXPECT_THAT(peer.chunks(), SizeIs(1));
    EXPECT_THAT(host.events, ElementsAre("unmatched hello"));
    // Neither another mode nor a key value other than 0 may pass as an opening packet.
    peer.sendPlain(0, hex("01" + hello));
    peer.sendPlain(0, hex("03" + hello), 1);
    EXPECT_THAT(peer.chunks(), IsEmpty());
}

TEST_F(Responder, RenewsItsOwnStaleCookies) {
    const std::string stale = fetchCookie();
    network.runFor(75'000);
    const std::string previous = fetchCookie();
    network.runFor(75'000);

    // By now stale is about 150 s old and previous about 75 s. A cookie the host never issued gets
    // silence, the stale one a 79 with a replacement, and the previous one still a 78.
    EXPECT_THAT(key("24" + std::string(72, '0')), IsEmpty());
    peer.sendStartup(chunk(0x38, "01020304" + stale + "04 77697265 02abcd 58"));
    const WirePacket change = peer.packets().at(0);
    EXPECT_EQ(change.sessionID, 0x04030201);
    // Fetching again must yield the very cookie the 79 carried. The 79 gives the new one without
    // its length, hence substr(2).
    EXPECT_THAT(change.chunks, ElementsAre("79:" + stale + fetchCookie().substr(2)));
    EXPECT_THAT(key(previous), ElementsAre(StartsWith("78:")));
}

TEST_F(Responder, AnswersForwardedHellosAsItsModeSays) {
    WirePeer seeker(network, host.host);
    seeker.moveTo(address("[2001:db8::1]:5"));
    peer.initiate();
    const std::string forwarded =
        "04686f7374"
        "8220010db80000000000000000000000010005"
        "77";
    const auto answer = [&](ForwardedHelloMode mode) {
        host.instance().settings.forwardedHelloMode = mode;
        // The answer goes straight to the address inside the chunk, not back to the peer that
        // forwarded it, so the replies are read from seeker.
        peer.send(chunk(0x0f, forwarded));
        return seeker.chunks();
    };
    EXPECT_THAT(answer(ForwardedHelloMode::answer), ElementsAre(StartsWith("70:017724")));
    EXPECT_THAT(answer(ForwardedHelloMode::redirect), ElementsAre("71:0177"));
    EXPECT_THAT(answer(ForwardedHelloMode::ignore), IsEmpty());

    host.instance().sessions().sessionForID(2)->forwardIHello({{asBytes("host"), hex("77")}, seeker.address()});
    EXPECT_THAT(peer.chunks(), ElementsAre("0f:" + forwarded));
}

struct Initiator : WireFixture {
    void answerHello() { peer.sendStartup(chunk(0x70, "10" + tag + "02c00c 77697265")); }

    // Declaration order matters: opening the flow sends the hello that the next member reads, and
    // the tag starts after its five characters "30:00".
    Ref<SendFlow> flow = host.openFlow(peer.address());
    std::string hello = peer.chunks().at(0);
    std::string tag = hello.substr(5);
};

TEST_F(Initiator, RepeatsHelloAndKeyingEverMoreSlowly) {
    EXPECT_THAT(hello, MatchesRegex("30:00.{32}"));
    // The waits are 1500, 3000, 4500 and 6000 ms, each 1500 longer than the last. The keying below
    // starts again at 1500.
    EXPECT_THAT(sendingTimes(15'000), ElementsAre(1500, 4500, 9000, 15'000));
    peer.sendStartup(chunk(0x70, "01 ff 02c00c 77697265"));
    EXPECT_THAT(host.events, ElementsAre("unmatched tag"));

    answerHello();
    answerHello();
    EXPECT_THAT(peer.chunks(), ElementsAre(MatchesRegex("38:0200000002c00c04686f737402....58")));
    EXPECT_THAT(sendingTimes(9000), ElementsAre(1500, 4500, 9000));
    peer.sendStartup(chunk(0x78, "01020304 01ab"), 2);
    EXPECT_FALSE(flow->isWritable()) << "half a key";
    peer.sendStartup(chunk(0x78, "01020304 02abcd 58"), 2);
    EXPECT_TRUE(flow->isWritable());
    EXPECT_THAT(peer.chunks(100'000), IsEmpty());
}

TEST_F(Initiator, TakesOneNewCookieFromWhoeverKnowsTheOld) {
    answerHello();
    const std::string keying = peer.chunks().at(0);
    peer.sendStartup(chunk(0x79, "02dead 6666"), 2);
    EXPECT_THAT(peer.chunks(), IsEmpty());
    peer.sendStartup(chunk(0x79, "02c00c 1234"), 2);
    // Only the cookie may change: "38:", the session ID and the old cookie field take 3 + 8 + 6 =
    // 17 characters, and the rest must be identical.
    EXPECT_THAT(peer.chunks(), ElementsAre("38:02000000021234" + keying.substr(17)));
    peer.sendStartup(chunk(0x79, "021234 5678"), 2);
    EXPECT_THAT(peer.chunks(), IsEmpty());
}

TEST_F(Initiator, FollowsRedirectsToAtMost24Addresses) {
    std::set<Sockaddr> tried;
    network.filter = [&](const Datagram& datagram) {
        if (datagram.source == host.host.address()) tried.insert(datagram.destination);
        return true;
    };
    WirePeer other(network, host.host);
    // A redirect that lists no addresses makes the host try the redirect's sender.
    other.sendStartup(chunk(0x71, "10" + tag));
    EXPECT_THAT(other.chunks(), ElementsAre(hello));

    std::string destinations;
    // The decimal digits are pasted in as hex, so "0010" means port 16.
    for (int port = 10; port < 40; ++port) destinations += "02 c0000201 00" + std::to_string(port);
    // One truncated address at the end voids the whole list.
    peer.sendStartup(chunk(0x71, "10" + tag + destinations + "02 c0"));
    EXPECT_THAT(tried, SizeIs(1));
    peer.sendStartup(chunk(0x71, "10" + tag + destinations));
    // The hello to peer went out before the filter was set, so 23 recorded addresses make 24 in
    // all: peer, other and 22 of the 30 offered.
    EXPECT_THAT(tried, SizeIs(23));
    EXPECT_TRUE(tried.contains(address("192.0.2.1:16")));
}

TEST_F(Initiator, ReplaysTheLastTwelvePacketsThatOvertookTheKey) {
    answerHello();
    const Data key = hex(peer.chunks().at(0).substr(29, 4));
    // Fifteen pings, 10 to 24, arrive before the 78 that completes the key. Twelve are kept, so
    // the oldest three are lost and the first reply echoes 13.
    for (int i = 10; i < 25; ++i) peer.sendPlain(2, hex("02" + chunk(0x01, std::to_string(i))), key[0] << 8 | key[1]);
    peer.sendStartup(chunk(0x78, "01020304 02abcd 58"), 2);
    const auto replies = peer.chunks();
    ASSERT_THAT(replies, SizeIs(12));
    EXPECT_EQ(replies.front(), "41:13");
}

}  // namespace
}  // namespace qf::rtmfp::sim
