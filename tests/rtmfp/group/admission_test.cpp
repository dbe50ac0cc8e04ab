// The main flow, byte for byte.

#include "group_test.h"

namespace qf::rtmfp::sim {
namespace {

using Admission = GroupTest;

// The member is "m" (6d) at 10.0.0.1, the group "g" (67), and the peer "peer" (70656572) at 10.0.0.2.

std::vector<std::string> textsOf(const AddressSet& addresses) {
    std::vector<std::string> texts;
    for (const Sockaddr& address : addresses) texts.push_back(address.toPresentation());
    return texts;
}

// Each side proves that it knows the key by an HMAC over a nonce: the peer's proof is over its far
// nonce, the member's over the peer's near nonce.
TEST_F(Admission, OnlyTheRightProofJoins) {
    const Data key = toData(asBytes("secret"));
    const auto option = [](const Data& proof) {
        Data bytes;
        appendOption(bytes, 1, proof);
        return toHex(bytes);
    };
    Member member(network, "m", {.authenticationKey = key});
    // Opens a new neighbour, sends the given join and then 02, and tells whether the member
    // reported it as connected. Each case has its own name, so the counts stay apart.
    const auto tryJoin = [&](const std::string& name, const std::function<std::string(Data proof)>& message) {
        ScriptedNeighbor peer(network, member, name);
        const Data ownProof = member.crypto.hmac(key, peer.mainFlow().getNearNonce());
        peer.send(Channel::main, message(member.crypto.hmac(key, peer.mainFlow().getFarNonce())));
        peer.send(Channel::main, "02");
        const auto heard = peer.take(Channel::main);
        // The member may answer a bad join with nothing. If it does speak, its own join must come
        // first, with the right proof.
        if (!heard.empty()) {
            // The length in 0203 covers the type and one letter, so the names here must be one
            // letter long.
            EXPECT_EQ(heard[0], "01020067" + option(ownProof) + "0203" + toHex(asBytes(name)));
        }
        return member.count("connected " + name) == 1;
    };

    // From a to g each join has one thing wrong: no options, no proof, a flipped bit, a byte too
    // many, another group (68 is "h"), 02 in place of 01, and a last option that announces 5 bytes
    // but has one.
    EXPECT_FALSE(tryJoin("a", [](Data) { return "01"; }));
    EXPECT_FALSE(tryJoin("b", [](Data) { return "01 020067"; }));
    EXPECT_FALSE(tryJoin("c", [&](Data proof) { return "01 020067" + option((proof.back() ^= 1, proof)); }));
    EXPECT_FALSE(tryJoin("d", [&](Data proof) { return "01 020067" + option((proof.push_back(0), proof)); }));
    EXPECT_FALSE(tryJoin("e", [&](Data proof) { return "01 020068" + option(proof); }));
    EXPECT_FALSE(tryJoin("f", [&](Data proof) { return "02 020067" + option(proof); }));
    EXPECT_FALSE(tryJoin("g", [&](Data proof) { return "01 020067" + option(proof) + "0503"; }));
    EXPECT_THAT(member.group->neighbors(), IsEmpty());
    // An unknown option (63) before the group ID, the member's own name in option 3 and a byte
    // after the closing 00 do not stand in the way.
    EXPECT_TRUE(tryJoin("h", [&](Data proof) { return "01 0263ff 020067" + option(proof) + "02036d 00 ff"; }));
}

TEST_F(Admission, AJoinForAnotherMemberMakesANeighborThatNeverJoins) {
    Member member(network, "m");
    ScriptedNeighbor peer(network, member);
    // Option 3 names "x", but this member is "m".
    peer.write(Channel::main, fromHex("01 020067 020378"));
    EXPECT_TRUE(network.runUntil([&] { return !member.group->neighbors().empty(); }, 100));
    network.runFor(121'000);
    EXPECT_FALSE(peer.isOpen(Channel::main));
    EXPECT_THAT(member.group->neighbors(), IsEmpty());
    EXPECT_THAT(member.events, IsEmpty());
}

TEST_F(Admission, IntroducesItselfAndGossips) {
    Member member(network, "m", {.ownAddresses = {address("1.2.3.4:5")}, .pinnedOnly = true, .participating = true});
    member.learnOf("x", address("9.9.9.9:9")).addresses.insert(address("[fe80::1]:9"));
    network.runFor(3100);
    ScriptedNeighbor peer(network, member);
    // The gossip timer runs once in every 15 seconds, at a random point. It may ask the peer for its news at any time,
    // and once it has run with the peer as a neighbour, the member, which wants pinned members only, is over-connected
    // and says so (option 15) until the peer leaves. Gossip is set aside here, and option 15 checked and taken out.
    const auto exchange = [&](std::string_view message) {
        // Read before the send, as the state may change in mid-exchange. A 0a without option 15 is
        // wrong only if the member was over-connected beforehand.
        const bool overConnectedBefore = member.group->isOverConnected();
        peer.send(Channel::main, message);
        std::vector<std::string> heard = peer.take(Channel::main);
        std::erase_if(heard, [](const std::string& m) { return m.starts_with("0a0100"); });
        for (std::string& m : heard) {
            if (!m.starts_with("0a010f")) {
                EXPECT_FALSE(m.starts_with("0a") && overConnectedBefore) << m;
            } else {
                EXPECT_TRUE(member.group->isOverConnected()) << m;
                m.erase(2, 4);
            }
        }
        return heard;
    };
    EXPECT_THAT(exchange("01 020067"), MessagesAre("01 020067 050370656572", "02", "0f"));
    EXPECT_THAT(exchange("02"), MessagesAre("0a 080d020a000002078f 080a00010203040005 00"
                                            "0470656572 00 010a 00   0178 03 080a00090909090009 00"));

    // Asks for a reply, reports 7.7.7.7:7, has ten addresses, and tells of one fresh member and one stale.
    std::string addresses;
    for (char digit = '0'; digit <= '9'; ++digit) addresses += std::string("01 0808080") + digit + " 0008";
    EXPECT_THAT(exchange("0a 0100 010f 080d00070707070007 470a" + addresses + "00" +
                         "0179 05 1b0a 00060606060006 80fe8000000000000000000000000000010006 00   017a 822d 00"),
                ElementsAre(testing::HasSubstr("0f0a000102030400050207070707000700")));

    const Heard& record = *member.group->findMember(asBytes("peer"), false);
    EXPECT_TRUE(record.isPeerOverConnected());
    // Eight is the limit. The peer's own address and the first seven of the ten fill it, up to
    // 8.8.8.6.
    EXPECT_EQ(record.addresses.size(), 8u);
    EXPECT_TRUE(record.addresses.contains(peer.address()) && record.addresses.contains(address("8.8.8.6:8")));
    const Heard& fresh = *member.group->findMember(asBytes("y"), false);
    // The time is second 3 and the age told is 5, which counts as 6, so the value goes below zero.
    EXPECT_EQ(fresh.heard, 3 - 6);
    EXPECT_THAT(textsOf(fresh.addresses), ElementsAre("6.6.6.6:6"));
    // 822d is 2 * 128 + 45 = 301 seconds, too old to be recorded.
    EXPECT_FALSE(member.group->findMember(asBytes("z"), false));

    // What comes before a fault counts, but earns no reply.
    EXPECT_THAT(exchange("0a 0100 00 0176 00 00 0177 00 05"), IsEmpty());
    EXPECT_TRUE(member.group->findMember(asBytes("v"), false));
    EXPECT_FALSE(member.group->findMember(asBytes("w"), false));
    // The last message had no option 15, so the state is taken back.
    EXPECT_FALSE(record.isPeerOverConnected());
}

TEST_F(Admission, SharesTheRingWithParticipatingNeighbors) {
    Member member(network, "m", {.participating = true});
    const UINT256 own = member.peerID();
    // Runs from the point opposite the member round to the one just before it. On a ring of 16
    // with the member at 2, that is 10 to 9.
    const RingRange whole{own + UINT256::half(), own + UINT256::half() - UINT256::one()};
    ScriptedNeighbor peer(network, member);
    peer.join();
    EXPECT_EQ(member.group->range(), whole);

    peer.send(Channel::main, "0f");
    const UINT256 other = member.group->ring().front()->peerID();
    // The range ends halfway to the neighbour on both sides, and the differences wrap round. On a
    // ring of 16, with the member at 2 and the other at 10, it is 14 to 6.
    EXPECT_EQ(member.group->range(), (RingRange{own - (own - other).shiftRight(), own + (other - own).shiftRight()}));
    // A repeated 0f changes nothing, as the single range event before the disconnect shows.
    peer.send(Channel::main, "0f");
    peer.close(Channel::main);
    EXPECT_EQ(member.group->range(), whole);
    EXPECT_THAT(member.events, ElementsAre("connected peer", "range", "disconnected peer", "range"));
}

TEST_F(Admission, APruneCheckClosesOnlyAnUnwantedNeighborOf45Seconds) {
    Member member(network, "m", {.pinnedOnly = true});
    member.group->findMember(asBytes("pinned"), true)->pinned = true;
    ScriptedNeighbor pinned(network, member, "pinned");
    pinned.join();
    ScriptedNeighbor peer(network, member);
    peer.join();
    peer.send(Channel::direct, "00");
    peer.close(Channel::direct);

    // The two waits make 44'900 ms, and the time that the exchanges take must bring the second
    // check past 45 seconds. The pinned neighbour gets that check too, and stays.
    network.runFor(43'900);
    peer.send(Channel::main, "0c");
    EXPECT_EQ(member.count("disconnected"), 0u);
    network.runFor(1000);
    pinned.send(Channel::main, "0c");
    peer.send(Channel::main, "0c");
    EXPECT_EQ(member.events.back(), "disconnected peer");
    EXPECT_EQ(member.count("disconnected"), 1u);
}

TEST_F(Admission, CutAndMutatedMessagesDoNoHarm) {
    const std::pair<Channel, const char*> samples[] = {
        {Channel::main, "0a 0100 010f 080d00070707070007 080a00010203040005 00 0179 05 080a00060606060006 00"},
        {Channel::main, "0c"},
        {Channel::control, "10 00 04 04 00 00 08"},
        {Channel::control, "17"},
        {Channel::control, "18 03 ab"},
        {Channel::control, "19 04"},
        {Channel::control, "1a 8100"},
        {Channel::control, "11 05 03"},
        {Channel::postingControl, "30 0102030405060708"},
        {Channel::postingControl, "3a 0102030405060708"},
        {Channel::postingControl, "3e 0102030405060708"},
        {Channel::postingData, "6869"},
        {Channel::multicastControl, "21 02006d 020173 0102 020350 020501"},
        {Channel::multicastControl, "23 ff"},
        {Channel::multicastControl, "22 08 05"},
        {Channel::multicastData, "30 05 01 61"},
        {Channel::multicastControl, "2a 02"},
        {Channel::multicastControl, "2b 05"},
    };
    // Gives each shorter beginning of the message, the empty one included, and the message with
    // each byte's lowest, highest and then all bits flipped. Three bytes make 3 + 9 variants.
    const auto forEachVariant = [](const Data& message, const std::function<void(Bytes)>& use) {
        for (size_t i = 0; i < message.size(); ++i) {
            use(Bytes(message).first(i));
            for (const uint8_t mask : {0x01, 0x80, 0xff}) {
                Data mutated = message;
                mutated[i] ^= mask;
                use(mutated);
            }
        }
    };

    Member member(network, "m", {.have = setOf({{100, 200}}), .wanted = setOf({{0, 50}})});
    member.runChokePassEvery(500);
    // Each variant of the join needs a neighbour of its own, which is gone at the end of the
    // statement.
    forEachVariant(fromHex("01 020067 02036d"), [&, number = 0](Bytes join) mutable {
        ScriptedNeighbor(network, member, std::to_string(++number)).send(Channel::main, join);
    });

    ScriptedNeighbor peer(network, member);
    peer.join();
    for (const auto& sample : samples) {
        const Channel channel = sample.first;
        const Data message = fromHex(sample.second);
        forEachVariant(message, [&](Bytes variant) {
            if (message[0] == '!') peer.close(channel);
            peer.send(channel, variant);
        });
        if (message[0] == '!') peer.close(channel);
        peer.send(channel, message);
    }
    // The same neighbour must still get through, and fragments must have been reported, or the
    // multicast samples never reached a stream.
    peer.send(Channel::direct, asBytes("still here"));
    EXPECT_THAT(member.events, Contains("direct still here"));
    EXPECT_GT(member.count("fragment"), 0u);
}

}  // namespace
}  // namespace qf::rtmfp::sim
