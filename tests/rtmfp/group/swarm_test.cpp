/*
 * Checks how members trade numbered objects, first in a full swarm and then message by message
 * against scripted peers. A peer tells what it has with 10 and takes it back with 11, shows
 * interest with 14 or ends it with 15, and is choked with 16 or unchoked with 17. An object is
 * requested with 1a and answered with 18 and its bytes or with 19 as a denial. Requests go out
 * only once the other side has both announced the object and unchoked the member.
 */
#include "group_test.h"

namespace qf::rtmfp::sim {
namespace {

using Swarm = GroupTest;

constexpr RequestOrder kOrders[] = {RequestOrder::lowestFirst, RequestOrder::highestFirst, RequestOrder::rarestFirst};

TEST_F(Swarm, SixteenMembersFetchAThousandObjectsFromOneSeed) {
    network.conditions.loss = 0.01;
    std::map<uint64_t, Data> expected;
    for (uint64_t index = 0; index < 1000; ++index) expected[index] = contentFor(index, Member::kObjectLength);

    for (const RequestOrder order : kOrders) {
        Crowd crowd(network, 1, {.have = setOf({{0, 999}})});
        for (int i = 0; i < 16; ++i) crowd.add({.wanted = setOf({{0, 999}}), .requestOrder = order});
        for (const auto& member : crowd) member->runChokePassEvery(2000);

        ASSERT_TRUE(crowd.runUntilAll([](const Member& member) { return member.group->wantsNothing(); }, 300'000));
        for (size_t i = 1; i <= 16; ++i) {
            EXPECT_TRUE(crowd[i].objects == expected);
            // Comparing the maps would not reveal an object that was delivered twice, but the
            // event count does.
            EXPECT_EQ(crowd[i].count("object"), 1000u);
        }
        // If the seed had served everybody alone, it would have had 16 times 1000 requests.
        EXPECT_LT(crowd[0].requests.size(), 16'000u) << "the members did not serve each other";
    }
}

TEST_F(Swarm, RequestsFourAtATimeInTheChosenOrder) {
    // The rows are indexed by the value of the order. The peer's map holds 2 to 4 and 6 to 22, so
    // 5 is not on offer. The other peer holds 0 to 7, which makes 8 and 9 the rarest and puts them
    // first in the last row.
    const std::vector<uint64_t> expected[] = {{3, 4, 6, 7}, {9, 8, 7, 6}, {8, 9, 3, 4}};
    for (const RequestOrder order : kOrders) {
        Member member(network, "m", {.wanted = setOf({{3, 9}}), .requestOrder = order});
        ScriptedNeighbor other(network, member, "other");
        other.join();
        other.send(Channel::control, "10 00 07");
        ScriptedNeighbor peer(network, member);
        peer.join();
        // The map is a start followed by lengths and gaps in turn, each one less than the count it
        // stands for. 02 02 gives 2 to 4, the gap 00 skips 5, and 10 gives 6 to 22. The second 17
        // must not raise the number of requests beyond four.
        for (const char* message : {"10 02 02 00 10", "17", "17"}) peer.send(Channel::control, message);
        EXPECT_EQ(member.indicesAskedFor, expected[static_cast<size_t>(order)]);
    }
}

TEST_F(Swarm, TradesExactMessagesWithAPeerThatServes) {
    Member member(network, "m", {.have = setOf({{0, 4}, {10, 10}, {12, 20}})});
    ScriptedNeighbor peer(network, member);
    peer.join();
    const auto answerTo = [&](const char* message) {
        peer.send(Channel::control, message);
        return peer.take(Channel::control);
    };
    EXPECT_THAT(answerTo("10 03 02"), MessagesAre("10 00 04 04 00 00 08"));
    // Wanting 4 also takes it out of what the member has, so 4 and 5 are withdrawn together as 11
    // 04 01.
    member.group->setWantedRange(4, 5, true);
    member.group->removeHaveRange(10, 10);
    // Object 4 arrives without having been asked for and is dropped: the member still requests it
    // after the unchoke.
    EXPECT_THAT(answerTo("18 04 aa"), MessagesAre("11 04 01", "14", "11 0a"));
    EXPECT_THAT(answerTo("17"), MessagesAre("1a 04", "1a 05"));
    // A denial does not end the wish, so with no other holder the same peer is asked again.
    EXPECT_THAT(answerTo("19 05"), MessagesAre("1a 05"));

    member.acceptsObjects = false;
    // An object that the listener rejects is requested anew and does not count as had.
    EXPECT_THAT(answerTo("18 04 aa"), MessagesAre("11 04", "1a 04"));
    member.acceptsObjects = true;
    EXPECT_THAT(answerTo("18 04 bb"), MessagesAre("10 04"));
    // The peer withdraws the last thing wanted from it, so interest ends. Object 5 stays wanted
    // and is reported unavailable once.
    EXPECT_THAT(answerTo("11 05"), MessagesAre("15"));
    EXPECT_THAT(member.objects, ElementsAre(testing::Pair(4, fromHex("bb"))));
    EXPECT_EQ(member.group->wanted(), setOf({{5, 5}}));
    EXPECT_EQ(member.count("unavailable 5"), 1u);
}

TEST_F(Swarm, ServesOneRequestAtATimeAndChokesAfterThreeDenials) {
    Member member(network, "m", {.have = setOf({{0, 9}})});
    // With this off the listener only collects requests, and the test answers them by hand.
    member.servesObjects = false;
    ScriptedNeighbor peer(network, member);
    peer.join();
    for (const char* message : {"1a 01", "14"}) peer.send(Channel::control, message);
    member.manager->runChokePass();
    for (const char* message : {"1a 02", "1a 03", "1a 63", "1a 04", "1a 05"}) peer.send(Channel::control, message);
    ASSERT_EQ(member.requests.size(), 1u);
    // Request 1 came before the unchoke and is denied at once. Of the later ones only 2 has
    // reached the listener, and the rest wait for its answer.
    EXPECT_THAT(peer.take(Channel::control), MessagesAre("10 00 09", "19 01", "17"));

    GroupAccess::serve(*member.group, member.requests[0], fromHex("aa"));
    for (size_t i = 1; i <= 2; ++i) {
        network.runFor(100);
        member.group->denyRequest(member.requests.at(i));
        // Denying the same request twice must send only one 19.
        member.group->denyRequest(member.requests.at(i));
    }
    network.runFor(100);
    // Index 63 is hex for 99, which the member does not have, so it is denied without asking the
    // listener. With 3 and 4 that makes three denials, the peer is choked, and the waiting 5 is
    // denied as well.
    EXPECT_THAT(peer.take(Channel::control), MessagesAre("18 02 aa", "19 03", "19 63", "19 04", "16", "19 05"));
}

TEST_F(Swarm, UnchokesTheSlowestAndOneMore) {
    Member member(network, "m", {.wanted = setOf({{0, 0}})}, {.ratePicks = 2, .optimisticPicks = 1});
    std::deque<ScriptedNeighbor> peers;
    for (size_t i = 0; i < 6; ++i) {
        ScriptedNeighbor& peer = peers.emplace_back(network, member, std::to_string(i));
        peer.join();
        // Padding sets the rate: peer 0 sends 501 bytes and peer 4 sends 101. Peer 5 sends a
        // single byte and would be slowest, but its 21, hex 15, says it is not interested.
        Data message(1 + (5 - i) * 100, 0);
        message[0] = i == 5 ? 21 : 20;
        peer.send(Channel::control, message);
        peer.take(Channel::control);
    }
    member.manager->runChokePass();
    network.runFor(100);
    std::string unchoked;
    for (ScriptedNeighbor& peer : peers)
        unchoked += peer.take(Channel::control) == std::vector<std::string>{"17"} ? 'U' : '-';
    // Peers 3 and 4 are the two slowest that are interested and must always be picked. The
    // optimistic pick may be any one of 0, 1 and 2.
    EXPECT_THAT(unchoked, testing::AnyOf("U--UU-", "-U-UU-", "--UUU-"));
    EXPECT_EQ(member.manager->selectedCount(), 3u);
}

TEST_F(Swarm, SurvivesALongRefusalAndAListenerThatChangesItsMind) {
    Member member(network, "m", {.wanted = setOf({{0, kHighestIndex}})});
    member.approvesRequest = [&](uint64_t index) {
        // The listener changes the wanted set while it is being asked about it. It approves
        // 100'000 but has just stopped wanting it, so no request for it may go out.
        if (index == 100'000) member.group->setWantedRange(index, kHighestIndex - 2, false);
        return index >= 100'000;
    };
    ScriptedNeighbor peer(network, member);
    peer.join();
    for (const char* message : {"10 00 81ffffffffffffffff7f", "17"}) peer.send(Channel::control, message);
    EXPECT_THAT(peer.take(Channel::control),
                MessagesAre("10", "14", "1a 81ffffffffffffffff7e", "1a 81ffffffffffffffff7f"));
    // Indices 0 to 100'000 make 100'001 questions, and the two highest, still wanted, make
    // 100'003.
    EXPECT_EQ(member.indicesAskedFor.size(), 100'003u);
}

TEST_F(Swarm, WaitsForTheAnswersOfAClosedNeighborWhileTheyComeFastEnough) {
    Member member(network, "m", {.wanted = setOf({{0, 9}})});
    ScriptedNeighbor peer(network, member);
    peer.join();
    for (const char* message : {"10 00 09", "17"}) peer.send(Channel::control, message);
    // Four requests are under way when the member closes its side of the link.
    member.group->ring().front()->close();

    Data large = fromHex("18 00");
    large.resize(20'000);
    peer.send(Channel::control, large);
    peer.send(Channel::control, "1a 00");
    network.runFor(45'000);
    EXPECT_EQ(member.objects.size(), 1u);
    EXPECT_EQ(member.count("unavailable"), 0u);
    network.runFor(16'000);
    // One of the four requests was answered, so three are given up when the waiting ends.
    EXPECT_EQ(member.count("unavailable"), 3u);
    EXPECT_FALSE(peer.isOpen(Channel::control));
}

}  // namespace
}  // namespace qf::rtmfp::sim
