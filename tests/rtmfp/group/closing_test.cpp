// Closing at the worst moments.

#include "group_test.h"

namespace qf::rtmfp::sim {
namespace {

using Closing = GroupTest;

/// What a host with a manager and no group consists of. Timers are objects too.
size_t objectsOfAnIdleMember(Network& network) {
    // The difference is taken while the host and its manager still live, so it counts what they
    // hold.
    const size_t before = Object::liveCount();
    LongHashCrypto crypto;
    Host host(network, {.crypto = &crypto});
    GroupManager::attach(host.instance(), {});
    return Object::liveCount() - before;
}

/// Makes the member hear of everything that a listener can, for as long as it listens.
void stirUp(Network& network, Member& member, ScriptedNeighbor& peer) {
    peer.join();
    const std::pair<Channel, const char*> script[] = {
        {Channel::main, "0f"},
        {Channel::direct, "00"},
        {Channel::control, "14"},
        {Channel::control, "10 00 09"},
        {Channel::control, "17"},
        {Channel::control, "18 00 aa"},
        {Channel::control, "19 01"},
        {Channel::control, "1a 64"},
        {Channel::control, "1a 65"},
        {Channel::postingControl, "30 0102030405060708"},
        {Channel::postingData, "6869"},
        {Channel::multicastControl, "21 020173"},
        {Channel::multicastData, "20 01 aa"},
        {Channel::multicastControl, "22 09 7f"},
        {Channel::multicastControl, "22 09"},
        {Channel::multicastData, "20 03 cc"},
        {Channel::multicastData, "01 04"},
        {Channel::multicastData, "20 02 bb"},
    };
    // A choke pass after each message lets requests and answers go out at each stage of the
    // script.
    for (const auto& [channel, message] : script) {
        peer.send(channel, message);
        member.manager->runChokePass();
    }
    network.runFor(200);
    peer.close(Channel::main);
    // Brings the closed event even if nothing has closed the group before.
    member.manager->closeAllGroups();
}

TEST_F(Closing, FromInsideAnyCallOfTheListenerLeavesNothing) {
    // The stream may not exist yet at the early moments, and closing a neighbour can change the
    // ring that is being walked.
    const std::pair<const char*, std::function<void(Member&)>> actions[] = {
        {"group", [](Member& member) { member.group->close(); }},
        {"instance", [](Member& member) { member.instance().shutdown(CloseReason::abort); }},
        {"neighbors", [](Member& m) { safeForEach(m.group->ring(), [](const auto& neighbor) { neighbor->close(); }); }},
        {"stream", [](Member& member) { member.stream ? member.stream->close() : void(); }},
    };
    const char* const moments[] = {"connected",   "range",     "direct",       "asking", "object",
                                   "unavailable", "requested", "posting",      "stream", "lost",
                                   "fragment",    "message",   "disconnected", "ended",  "closed"};
    for (const auto& action : actions) {
        for (const char* moment : moments) {
            SCOPED_TRACE(std::string(action.first) + " at " + moment);
            // What must remain at the end: the objects from before, and those of a host with a
            // manager, which the member still has when its group is gone.
            const size_t withoutGroup = Object::liveCount() + objectsOfAnIdleMember(network);
            // Participation brings the range event, and the sets match the script: the peer has 0
            // to 9 and asks for 64 and 65, which are 100 and 101.
            Member member(network, "m",
                          {.participating = true, .have = setOf({{100, 200}}), .wanted = setOf({{0, 9}})});
            member.servesObjects = false;
            bool done = false;
            // Only the first matching event acts, since the action may itself set off more. Once
            // the group is closed, "closed" is the one event still allowed.
            member.onEvent = [&](const std::string& event) {
                EXPECT_FALSE(member.group->isClosed() && event != "closed") << event;
                if (event.starts_with(moment) && !std::exchange(done, true)) action.second(member);
            };
            {
                ScriptedNeighbor peer(network, member);
                stirUp(network, member, peer);
            }
            EXPECT_TRUE(done);
            // The test's own references must go before the count, or they would keep both objects
            // alive.
            member.group.reset();
            member.stream.reset();
            // Long enough for the session to end, too short for the timers of postings and streams.
            network.runFor(100'000);
            EXPECT_EQ(Object::liveCount(), withoutGroup);
        }
    }
}

TEST_F(Closing, AClosedGroupWaitsForNoAnswersHoweverMuchThePeerSends) {
    Member member(network, "m", {.wanted = setOf({{0, 9}})});
    ScriptedNeighbor peer(network, member);
    peer.join();
    // The peer says that it has 0 to 9, all of them wanted, so the member has something to ask
    // for.
    for (const char* message : {"10 00 09", "17"}) peer.send(Channel::control, message);
    member.group->ring().front()->close();
    member.group->close();

    // These 20'000 bytes must not keep the control flow open.
    peer.send(Channel::control, Data(20'000));
    network.runFor(31'000);
    EXPECT_FALSE(peer.isOpen(Channel::control));
}

TEST_F(Closing, ADirectFlowMayOutliveItsNeighbor) {
    Member member(network, "m");
    std::optional<ScriptedNeighbor> peer(std::in_place, network, member);
    peer->join();
    // The test holds this reference past the end of the group and of the peer, and the flow must
    // still close within 200 seconds.
    const Ref<SendFlow> flow = member.group->ring().front()->openReturnFlow(GroupRole::direct, 1, nullptr);
    flow->write(asBytes("hello"));
    member.group->close();
    peer.reset();
    EXPECT_TRUE(network.runUntil([&] { return !flow->isOpen(); }, 200'000));
}

TEST_F(Closing, ShutdownSparesTheListenerOfAGroupThatHasJustBeenClosed) {
    Member member(network, "m");
    const Ref<Group> other = Group::create(*member.manager, member, nullptr, {.groupID = toData(asBytes("other"))});
    // Runs inside the first report, while the shutdown is still under way. The second group has
    // the same listener, so a report of its closing would show as a second "closed".
    member.onEvent = [&](const std::string&) { other->close(); };
    member.instance().shutdown(CloseReason::local);
    EXPECT_THAT(member.events, ElementsAre("closed"));
}

TEST_F(Closing, InMidTransferLeavesNothingInTheMemberOrItsNeighbors) {
    network.conditions.loss = 0.02;
    const size_t withoutGroups = Object::liveCount() + 8 * objectsOfAnIdleMember(network);
    Crowd crowd(network, 1, {.have = setOf({{0, 9999}})});
    for (int i = 0; i < 7; ++i) crowd.add({.wanted = setOf({{0, 9999}})});
    ASSERT_TRUE(crowd.settle());
    crowd[0].publish({.streamID = {'s'}, .pushFanOut = 4});

    for (uint64_t step = 0; step < 80; ++step, network.runFor(100)) {
        for (const auto& member : crowd) {
            member->manager->runChokePass();
            member->group->onPosting(contentFor(network.random() % 1000, 50), nullptr);
        }
        crowd[0].sendMessage(contentFor(step, 3000), 1000);
        // Closes one member a second, from crowd[7] at step 9 to the source itself at step 79.
        // Groups that are closed still get the calls above in the steps that remain.
        if (step % 10 == 9) crowd[7 - step / 10].group->close();
    }
    // This member stays until step 69. It must have received objects and messages, or there was no
    // transfer to break off.
    EXPECT_GT(crowd[1].objects.size(), 0u);
    EXPECT_GT(crowd[1].streamMessages.size(), 0u);
    for (const auto& member : crowd) {
        member->group.reset();
        member->stream.reset();
    }
    network.runFor(200'000);
    EXPECT_EQ(Object::liveCount(), withoutGroups);
}

}  // namespace
}  // namespace qf::rtmfp::sim
