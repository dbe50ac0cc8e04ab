/*
 * Checks how a stream passes through a group, first along a lossy chain of simulated members, then
 * message by message between a member and scripted neighbours. The scripted tests offer the stream
 * "s", send fragments and have maps as hex, and compare the answers and the listener's events.
 * Time is simulated, so the length of each run decides which timers have fired before a check.
 * Taking messages from a neighbour also clears them, so a check sees what came since the last one.
 */
#include <cinttypes>
#include <cstdio>
#include <set>

#include "group_test.h"

namespace qf::rtmfp::sim {
namespace {

using Multicast = GroupTest;

/// The messages that a member delivered, by their first sequence numbers, and the fragments it was told are lost.
struct Delivery {
    std::map<uint64_t, uint64_t> messages;  // first sequence number -> number of fragments
    std::multiset<uint64_t> lost;
};

// Reads the delivery back from event texts such as "message 5+3" or "lost 6", and checks on the
// way that the first numbers rise.
Delivery deliveryOf(const Member& member) {
    Delivery delivery;
    for (const std::string& event : member.events) {
        uint64_t number = 0, count = 0;
        if (std::sscanf(event.c_str(), "message %" SCNu64 "+%" SCNu64, &number, &count) == 2) {
            EXPECT_TRUE(delivery.messages.empty() || number > delivery.messages.rbegin()->first) << event;
            delivery.messages.emplace(number, count);
        } else if (std::sscanf(event.c_str(), "lost %" SCNu64, &number) == 1) {
            delivery.lost.insert(number);
        }
    }
    return delivery;
}

TEST_F(Multicast, CrossesFourLossyHopsInOrderAndALateJoinerCatchesUp) {
    network.conditions = {.delay = 20, .jitter = 10, .loss = 0.03};
    // With 0 nothing is pushed and fragments travel on request; with 4 they are pushed as well,
    // which the middle member's counters confirm at the end.
    for (const uint32_t fanOut : {0, 4}) {
        Crowd chain(network);
        for (int i = 0; i < 5; ++i) chain.addToChain();
        network.runFor(10'000);

        Member& source = chain[0];
        source.publish({.streamID = {'s'}, .idleLimit = 20'000, .pushFanOut = fanOut});
        std::vector<Data> sent;
        std::map<uint64_t, size_t> sentAt{{1, 0}};  // first sequence number -> message; the last is the end
        const auto sendFor = [&](int messages) {
            for (; messages > 0; --messages, network.runFor(100)) {
                const Data& message = sent.emplace_back(contentFor(sent.size(), 10 + sent.size() % 4 * 900));
                // Lengths go 10, 910, 1810, 2710 and round again, which makes 1, 1, 2 and 3
                // fragments. The first four messages start at 1, 2, 3 and 5, and the key 8 then
                // marks the end.
                sentAt.emplace(sentAt.rbegin()->first + (message.size() + 999) / 1000, sent.size());
                source.sendMessage(message, 1000);
            }
        };
        // Members start at the lowest fragment that a neighbour shows them, so the first message is waited for. Its
        // flows are new and the hops lossy, and the group layer sets no time for it.
        sendFor(1);
        ASSERT_TRUE(chain.runUntilAll([](const Member& member) { return !member.streamMessages.empty(); }, 60'000));
        sendFor(250);

        // A member holds the last 10 seconds of the stream, over 130 kB, and drops each fragment at most 20 seconds
        // after it came. For 20 seconds from its first message, the late joiner's link carries 6 kB a second, so it
        // misses messages whatever the seed. Then the link is lifted, and the joiner must catch up with the end.
        Member& late = chain.addToChain();
        // Ten messages a second of 1360 bytes on average make 13.6 kB a second, more than twice
        // what this link takes.
        network.throttle(late.host.address(), {.bytesPerSecond = 6000, .queueBytes = 6000});
        for (Duration waited = 0; late.streamMessages.empty(); waited += 100) {
            ASSERT_LT(waited, 60'000) << "the late joiner delivers nothing";
            sendFor(1);
        }
        sendFor(200);
        network.throttle(late.host.address(), {});
        sendFor(50);
        source.endStream();

        ASSERT_TRUE(chain.runUntilAll([](const Member& member) { return member.stream->isClosing(); }, 60'000));
        for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(chain[i].streamMessages == sent) << i;
        for (const auto& member : chain) {
            EXPECT_EQ(member->count("ended"), 1u);
            EXPECT_EQ(member->count("timeout"), 0u);
        }
        EXPECT_EQ(chain[2].stream->counters().pushed.fragments > 0, fanOut > 0);

        // The joiner's messages are whole and in order, it misses some, and no fragment is reported lost twice.
        const Delivery delivery = deliveryOf(late);
        ASSERT_EQ(delivery.messages.size(), late.streamMessages.size());
        EXPECT_LT(late.streamMessages.size(), sent.size());
        auto message = late.streamMessages.begin();
        for (const auto& [first, count] : delivery.messages) {
            const auto sentMessage = sentAt.find(first);
            // A whole message starts where a sent one did, and its fragments reach just up to the
            // next start.
            ASSERT_NE(sentMessage, sentAt.end()) << first;
            EXPECT_TRUE(*message++ == sent[sentMessage->second]) << first;
            EXPECT_EQ(count, std::next(sentMessage)->first - first) << first;
        }
        EXPECT_THAT(delivery.lost, testing::Not(IsEmpty()));
        EXPECT_EQ(std::set(delivery.lost.begin(), delivery.lost.end()).size(), delivery.lost.size());
    }
}

/// A member that a scripted neighbour has offered the stream "s".
class OfferedStream : public GroupTest {
protected:
    void offer(ScriptedNeighbor& neighbor, const std::string& options = "") {
        neighbor.join();
        neighbor.send(Channel::multicastControl, "21 020173" + options);
        // The member passes the descriptor back to the neighbour, byte for byte as it came.
        EXPECT_THAT(neighbor.take(Channel::multicastControl), Contains(toHex(fromHex("21 020173" + options))));
    }

    void sendFragments(std::initializer_list<const char*> fragments) {
        for (const char* fragment : fragments) peer.send(Channel::multicastData, fragment);
    }

    std::vector<std::string> eventsLike(std::string_view prefix) const {
        std::vector<std::string> events = member.events;
        std::erase_if(events, [=](const std::string& event) { return !event.starts_with(prefix); });
        return events;
    }

    static std::vector<std::string> pushMapsTo(ScriptedNeighbor& neighbor) {
        std::vector<std::string> messages = neighbor.take(Channel::multicastControl);
        std::erase_if(messages, [](const std::string& message) { return !message.starts_with("23"); });
        return messages;
    }

    Member member{network, "m", {.pinnedOnly = true}};
    ScriptedNeighbor peer{network, member};
};

TEST_F(OfferedStream, TradesExactHaveMapsRequestsAndFragments) {
    offer(peer, "03058768");
    sendFragments({"20 05 aa", "30 07 01 bb", "00 08"});
    network.runFor(1000);
    for (const char* request : {"2b 07", "2b 06", "2b 08"}) peer.send(Channel::multicastControl, request);
    // 8 is the highest held. The bits count down from 7, so 05 means 7 and 5, and the request for
    // 6 gets no answer.
    EXPECT_THAT(peer.take(Channel::multicastControl), MessagesAre("22 08 05"));
    EXPECT_THAT(peer.take(Channel::multicastData), MessagesAre("30 07 01 bb", "00 08"));

    sendFragments({"20 0a cc"});
    for (const char* message : {"2a 07", "22 0b 1f", "22 00"}) peer.send(Channel::multicastControl, message);
    network.runFor(100);
    // 0b 1f offers 6 to 11. The member has 7, 8 and 10, so it asks for the other three.
    EXPECT_THAT(peer.take(Channel::multicastControl), MessagesAre("22 0a 02", "2b 06", "2b 09", "2b 0b"));

    // The holder has lost them when the requests time out, and that is final.
    peer.send(Channel::multicastControl, "22");
    network.runFor(2000);
    peer.send(Channel::multicastControl, "22 0b 1f");
    network.runFor(1000);
    EXPECT_THAT(eventsLike("lost"), ElementsAre("lost 6", "lost 9", "lost 11"));
    EXPECT_THAT(peer.take(Channel::multicastControl), testing::Each(testing::StartsWith("23")));
}

TEST_F(Multicast, SendsHaveMapsInTurnOrToAllAtOnce) {
    for (const bool toAll : {false, true}) {
        Member member(network, "m");
        ScriptedNeighbor first(network, member, "first");
        ScriptedNeighbor second(network, member, "second");
        for (ScriptedNeighbor* peer : {&first, &second}) peer->join();
        member.publish({.streamID = {'s'}, .haveMapInterval = 1000, .haveMapToAll = toAll});
        network.runFor(100);
        const auto takeMessageCount = [&] {
            return first.take(Channel::multicastControl).size() + second.take(Channel::multicastControl).size();
        };
        // Clears what the joins and the offer brought, so that the count below starts from
        // nothing.
        takeMessageCount();

        member.sendMessage(Data(1), 1);
        network.runFor(1100);
        // One interval has passed: a single map goes to the neighbour whose turn it is, or one
        // goes to each.
        EXPECT_EQ(takeMessageCount(), toAll ? 2u : 1u);
    }
}

TEST_F(OfferedStream, AsksAnotherHolderAtOnceWhenOneLeaves) {
    offer(peer);
    ScriptedNeighbor other(network, member, "other");
    offer(other);
    // This map comes in first, so the request goes to this neighbour, and the peer is asked when
    // it leaves.
    other.write(Channel::multicastControl, fromHex("22 01"));
    peer.send(Channel::multicastControl, "22 01");
    network.runFor(100);
    EXPECT_THAT(other.take(Channel::multicastControl), MessagesAre("2b 01"));
    other.close(Channel::multicastControl);
    EXPECT_THAT(peer.take(Channel::multicastControl), MessagesAre("2b 01"));
}

TEST_F(OfferedStream, StartsAtTheLowestFragmentHeld) {
    offer(peer);
    // While nothing is delivered, the start can still move down from 2 to 1. Otherwise 2 would go
    // out first and 1 would come too late.
    member.stream->stopDelivering();
    sendFragments({"20 02 bb", "20 01 aa"});
    member.stream->user.delivering = true;
    // Fragment 3 has flag 02 and gives no message, yet it does not hold up 4 and 5. What follows
    // the end at 5 brings no event.
    sendFragments({"22 03", "30 04 01 cc", "01 05 dd", "20 06 ee"});
    EXPECT_THAT(eventsLike("message"), ElementsAre("message 1+1", "message 2+1", "message 4+2"));
    EXPECT_EQ(member.streamMessages.back(), fromHex("cc dd"));
    EXPECT_EQ(member.events.back(), "ended");
}

TEST_F(OfferedStream, GivesUpOnGapsOfAnySizeAndDiscardsWhatIsOld) {
    offer(peer, "03038768");
    // Fragment 1 announces 2^32 - 1 more, so the next message starts at 2^32 + 1, and aa is
    // delivered at once. bb stands at 2^32 + 3 and cc at 2^60, and cc has to wait until the window
    // of 1000 ms (8768) gives up what is missing before it.
    sendFragments({"10 01 8fffffff7f", "20 9080808001 aa", "30 9080808003 01 bb", "20 908080808080808000 cc",
                   "20 81ffffffffffffffff7f dd"});
    EXPECT_THAT(member.streamMessages, ElementsAre(fromHex("aa")));
    network.runFor(2000);
    EXPECT_THAT(member.streamMessages, ElementsAre(fromHex("aa"), fromHex("cc")));
    // These are 1, 2^32 + 1, 2^32 + 3 and 2^60. The last fragment sent, numbered 2^64 - 1, is not
    // taken.
    EXPECT_EQ(member.stream->have().count(), 4u);
    network.runFor(4000);
    EXPECT_TRUE(member.stream->have().isEmpty());
    EXPECT_EQ(member.stream->lowWater(), (uint64_t{1} << 60) + 1);
}

TEST_F(OfferedStream, CutsBackAWindowThatGrowsTooLarge) {
    offer(peer);
    member.sendMessage(Data(40'000), 1);
    peer.send(Channel::multicastControl, "22");
    // One byte to a fragment makes 40'000 of them, of which the newest 8192 stay.
    EXPECT_EQ(member.stream->have(), setOf({{40'000 - 8191, 40'000}}));
}

TEST_F(OfferedStream, KeepsItsTimersRunningWhateverThePeriods) {
    // Option 5 is 0 and option 3 is 2^32 - 1, yet each fragment brings exactly one have map.
    offer(peer, "020500 06038fffffff7f");
    for (const char* fragment : {"20 01", "20 02"}) sendFragments({fragment});
    EXPECT_THAT(peer.take(Channel::multicastControl), MessagesAre("22 01", "22 02 01"));
}

TEST_F(OfferedStream, SubscribesToEveryClassAndCancelsARedundantPush) {
    offer(peer);
    for (int i = 0; i < 9; ++i, network.runFor(2050)) member.sendMessage(Data(1), 1);
    // Nine rounds give time for eight maps, one for each class, and the last has all eight bits
    // set.
    const auto subscriptions = pushMapsTo(peer);
    ASSERT_EQ(subscriptions.size(), 8u);
    EXPECT_EQ(subscriptions.back(), "23ff");

    member.sendMessage(Data(8), 1);
    member.stream->user.refusing = true;
    // The member already holds 10 to 17. Fragment 10 is of class 2, but it comes during the
    // refusal, so bit 2 stays in the map.
    sendFragments({"00 0a"});
    member.stream->user.refusing = false;
    // 11 % 8 = 3, so bit 3 leaves ff and f7 goes out, once for the two copies.
    sendFragments({"00 0b", "00 0b"});
    EXPECT_THAT(pushMapsTo(peer), MessagesAre("23 f7"));
    EXPECT_EQ(member.stream->counters().duplicates, 2u);

    // The turn goes on round the classes, and comes to a newcomer.
    ScriptedNeighbor other(network, member, "other");
    offer(other);
    for (int i = 0; i < 3; ++i, network.runFor(2050)) member.sendMessage(Data(1), 1);
    EXPECT_GE(pushMapsTo(other).size(), 2u);
}

TEST_F(OfferedStream, PushesToFiveOfThoseWhoAsked) {
    offer(peer, "0102");
    std::deque<ScriptedNeighbor> others;
    // Fragment 1 belongs to bit 1 (02). The empty map and fd leave it out, the other six ask for
    // it, and the first five of these get it.
    for (const char* pushMap : {"23", "23 fd", "23 02", "23 0200", "23 ff", "23 ff", "23 ff", "23 ff"}) {
        offer(others.emplace_back(network, member, std::to_string(others.size())), "0102");
        others.back().send(Channel::multicastControl, pushMap);
    }
    sendFragments({"20 01 aa"});
    std::string pushed;
    for (ScriptedNeighbor& other : others) pushed += std::to_string(other.take(Channel::multicastData).size());
    EXPECT_EQ(pushed, "00111110");
    EXPECT_THAT(peer.take(Channel::multicastData), IsEmpty());
}

TEST_F(OfferedStream, TimesOutOnceAndStaysClosedForFifteenMinutes) {
    // Pinned, because this member wants pinned neighbours only and has to keep this one for the 15
    // minutes.
    member.group->findMember(asBytes("peer"), true)->pinned = true;
    offer(peer, "03048768");
    network.runFor(1000);
    EXPECT_EQ(member.events.back(), "timeout");
    // The stream that has timed out, an offer with no ID and one with two IDs each cost the peer
    // its flow, and none of them reaches the listener as a new stream.
    for (const char* refused : {"21 020173", "21", "21 020174 020174"}) {
        peer.send(Channel::multicastControl, refused);
        EXPECT_FALSE(peer.isOpen(Channel::multicastControl)) << refused;
    }
    EXPECT_EQ(member.count("stream"), 1u);
    // 900'000 ms are the fifteen minutes, after which the same offer counts as new.
    network.runFor(900'000);
    peer.send(Channel::multicastControl, "21 020173");
    EXPECT_EQ(member.count("stream"), 2u);
    EXPECT_EQ(member.count("timeout"), 1u);
}

}  // namespace
}  // namespace qf::rtmfp::sim
