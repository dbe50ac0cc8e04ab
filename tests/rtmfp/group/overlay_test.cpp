// Membership: how members find, keep and forget each other.

#include <cmath>

#include "group_test.h"

namespace qf::rtmfp::sim {
namespace {

using Overlay = GroupTest;

// fromFraction takes a share of the whole ring, so exponent 255 becomes 0.5, half the ring. Powers
// of two down to 2^-256 are exact in a double, so nothing is rounded here.
UINT256 powerOfTwo(int exponent) {
    return UINT256::fromFraction(std::ldexp(1.0, exponent - 256));
}

TEST_F(Overlay, FormsFromOneAddressAndHealsWhenAQuarterDies) {
    network.conditions = {.delay = 20, .jitter = 10, .loss = 0.02};
    Crowd crowd(network, 64, {.memberLifetime = 120'000, .participating = true});
    ASSERT_TRUE(crowd.settle());

    // The names are copied before the erase because the members own them and are destroyed by it.
    std::vector<Data> dead;
    for (size_t i = 0; i < 16; ++i) {
        dead.push_back(toData(asBytes(crowd[i * 3].name)));
        // The vector has shrunk by i entries at this point, so index i * 3 is the member that
        // began at i * 4. The dead are therefore members 0, 4, 8 and so on to 60, spread evenly
        // over the crowd.
        crowd.members.erase(crowd.members.begin() + static_cast<ptrdiff_t>(i * 3));
    }
    ASSERT_TRUE(crowd.settle());
    // A record may outlive its member by the lifetime of 120'000, so the wait of 300'000 leaves
    // more than twice that.
    const auto hasForgotten = [&](const Member& member) {
        return std::none_of(dead.begin(), dead.end(),
                            [&](const Data& epd) { return member.group->members().count(epd); });
    };
    EXPECT_TRUE(crowd.runUntilAll(hasForgotten, 300'000));
    ASSERT_TRUE(crowd.isRingWhole());

    // The ranges tile the ring, give or take the rounding of a half.
    std::map<UINT256, UINT256> ends;
    for (const auto& member : crowd) ends[member->group->range().start] = member->group->range().end;
    // A boundary halfway between two members can round down, which leaves a range ending one short
    // of the next start. Either form counts as touching.
    for (const auto& [start, end] : ends) EXPECT_TRUE(ends.count(end) || ends.count(end + UINT256::one()));
    for (const auto& member : crowd) {
        // Each connect must be paired with a disconnect unless the neighbor is still in the ring,
        // so a missed or doubled event shows up as a difference.
        EXPECT_EQ(member->count("connected") - member->count("disconnected"), member->group->ring().size());
    }
}

TEST_F(Overlay, ShedsNeighborsThatNeitherEndWants) {
    Member hub(network, "hub", {.pinnedOnly = true});
    Member friendly(network, "friendly", {.pinnedOnly = true});
    // Only the hub pins, so the wish for this link is one-sided. The link to m0 below is pinned by
    // neither end.
    hub.learnOf("friendly", friendly.host.address()).pinned = true;
    Crowd strangers(network);
    strangers.add({.pinnedOnly = true}).connectTo(hub);
    // The friendly member wants no neighbours and may shed the hub at any of its gossip runs. The hub wants it, and
    // comes back at its own next run, which is less than 30 seconds away.
    constexpr Duration kBackWithin = 31'000;
    std::optional<uint64_t> shedAt;
    hub.onEvent = [&](const std::string& event) {
        if (event == "disconnected friendly") shedAt = network.elapsed();
        if (event == "connected friendly" && shedAt) {
            // The exchange empties shedAt, so each gap is measured once and a connect without an
            // earlier shedding is not measured.
            EXPECT_LT(network.elapsed() - *std::exchange(shedAt, {}), kBackWithin);
        }
    };
    const auto hasFriendly = [&] { return hub.count("connected friendly") > hub.count("disconnected friendly"); };

    network.runFor(44'000);
    EXPECT_THAT(hub.events, testing::UnorderedElementsAre("connected m0", "connected friendly"));
    network.runFor(200'000);
    EXPECT_EQ(hub.count("disconnected m0"), 1u);
    EXPECT_EQ(hub.count("connected m0"), 1u);
    // The run may have stopped inside a gap, so the link gets one more full interval to return.
    EXPECT_TRUE(network.runUntil(hasFriendly, kBackWithin));
    // The handler refers to shedAt, which is destroyed before the hub and the friendly member.
    // Events during their teardown must not reach it.
    hub.onEvent = nullptr;
}

TEST_F(Overlay, BacksOffFromAMemberThatNeverAnswers) {
    Member member(network, "m");
    Heard& silent = member.learnOf("silent", network.newAddress());
    silent.pinned = true;
    // The wait doubles after each failure and stops at 900: 512 would give 1024 but is held at the
    // cap, and the last round checks that it stays there.
    for (const Seconds expected : {128, 256, 512, 900, 900}) {
        const auto previous = silent.lastTry;
        const Seconds wait = silent.backOff;
        ASSERT_TRUE(network.runUntil([&] { return silent.lastTry != previous; }, 1'100'000));
        EXPECT_EQ(silent.backOff, expected);
        // On the first round previous is empty and counts as 0, so even the first try must not
        // come before the initial wait has passed.
        EXPECT_GE(*silent.lastTry, previous.value_or(0) + wait);
    }
    EXPECT_THAT(member.events, IsEmpty());

    EXPECT_FALSE(member.group->connectTo({}));
    EXPECT_THAT(member.group->neighbors(), IsEmpty());
}

TEST_F(Overlay, TriesARelayFiveSecondsAfterADirectAddress) {
    Member member(network, "m");
    const Sockaddr direct = network.newAddress();
    Sockaddr relay = network.newAddress();
    relay.setOrigin(AddressOrigin::relay);
    std::map<std::string, uint64_t> firstTried;
    network.filter = [&](const Datagram& datagram) {
        // emplace keeps an existing entry, so only the first datagram to each address sets its
        // time. Later retries change nothing.
        firstTried.emplace(datagram.destination.toPresentation(), network.elapsed());
        return true;
    };
    member.learnOf("far", direct).addresses.insert(relay);
    member.group->connectTo(asBytes("far"));
    network.runFor(6000);
    // firstTried is destroyed before the member, so the filter must be gone before teardown can
    // send anything.
    network.filter = nullptr;
    EXPECT_LT(firstTried.at(direct.toPresentation()), 100u);
    EXPECT_NEAR(static_cast<double>(firstTried.at(relay.toPresentation())), 5000, 100);
}

TEST_F(Overlay, SelectsTheNearestAndTheFingersAmongFreshRecords) {
    Member member(network, "m");
    std::vector<Heard*> records;
    for (int i = 0; i < 500; ++i) records.push_back(member.group->findMember(asBytes(std::to_string(i)), true));
    // The target lies one past a record, so that record is the farthest clockwise. After the sort
    // it is at index 499, and the nearest on the other side are 499, 498 and 497.
    const UINT256 target = records[0]->peerID + UINT256::one();
    // The subtraction wraps around the ring, so this orders the records by clockwise distance from
    // the target, not by plain ID.
    std::sort(records.begin(), records.end(),
              [&](Heard* a, Heard* b) { return a->peerID - target < b->peerID - target; });
    // Records 1 to 3 would be among the closest clockwise, but one is marked, one is stale and one
    // has failed. Records 4 and 5 must be chosen in their place, next to record 0.
    records[1]->marked = true;
    records[2]->heard = -301;
    records[3]->noteFailedConnection(0);

    MemberSet expected;
    for (const size_t i : {0, 4, 5, 497, 498, 499}) expected.emplace(records[i]);
    // The fingers lie at half the ring, a quarter, an eighth and so on from the target. Once the
    // nearest record to such a point is record 0, the walk has come down to the target's own
    // neighborhood and stops.
    for (int exponent = 255; exponent >= 0; --exponent) {
        const auto distance = [&](Heard* h) {
            // The failed record gets the largest distance there is, so it is not expected as a
            // finger.
            return h == records[3] ? UINT256::allOnes()
                                   : UINT256::ringDistance(h->peerID, target + powerOfTwo(exponent));
        };
        Heard* finger = *std::min_element(records.begin(), records.end(),
                                          [&](Heard* a, Heard* b) { return distance(a) < distance(b); });
        expected.emplace(finger);
        if (finger == records[0]) break;
    }

    const MemberSet chosen = member.group->selectMembers(target, false);
    EXPECT_THAT(chosen, testing::IsSupersetOf(expected));
    EXPECT_LE(chosen.size(), expected.size() + 7);
    EXPECT_FALSE(chosen.contains(records[3]));
    EXPECT_THAT(member.group->selectMembers(target, true), IsEmpty());
}

TEST_F(Overlay, ThinsOutACrowdOfRecordsButKeepsThePinned) {
    Member member(network, "m", {.memberLifetime = 60'000, .pinnedOnly = true});
    for (int i = 0; i < 800; ++i) member.group->findMember(asBytes(std::to_string(i)), true);
    member.group->findMember(asBytes("0"), false)->pinned = true;
    network.runFor(20'000);
    // The cull stops at 700 although no record has reached its lifetime of 60'000 yet. After that
    // age only the pinned one is left.
    EXPECT_EQ(member.group->members().size(), 700u);
    network.runFor(60'000);
    EXPECT_THAT(member.group->members(), ElementsAre(testing::Key(toData(asBytes("0")))));
}

TEST_F(Overlay, CarriesDirectMessages) {
    Crowd pair(network);
    pair.addToChain();
    pair.addToChain();
    ASSERT_TRUE(pair.settle());
    // Each end holds its own neighbor object for the same link. This one belongs to member 0 and
    // stands for member 1, so a flow opened on it delivers to member 1.
    const Ref<Neighbor> receiver = pair[0].group->ring().front();
    const Ref<Neighbor> sender = pair[1].group->ring().front();
    const Ref<SendFlow> flow = receiver->openReturnFlow(GroupRole::direct, 1, receiver.get());
    GroupAccess::setReservedFlow(*receiver, flow);
    flow->write(asBytes("hello"));
    network.runFor(500);
    EXPECT_THAT(pair[1].events, Contains("direct hello"));

    double sent = 0;
    double received = 0;
    receiver->sumReservedRate(sent);
    sender->sumDirectRates(received);
    EXPECT_GT(sent, 0);
    EXPECT_GT(received, 0);
    receiver->close();
    EXPECT_FALSE(flow->isOpen());
}

TEST_F(Overlay, HasOneManagerAndOneGroupOfAnID) {
    Member member(network, "m");
    EXPECT_FALSE(GroupManager::attach(member.instance(), {}));
    const GroupSettings same{.groupID = member.group->groupID()};
    EXPECT_FALSE(Group::create(*member.manager, member, nullptr, same));
    member.group->close();
    // Closing the first group frees its ID at once: the same settings were refused two lines
    // earlier. After the shutdown they are refused again.
    EXPECT_TRUE(Group::create(*member.manager, member, nullptr, same));
    member.instance().shutdown(CloseReason::local);
    EXPECT_THAT(member.events, ElementsAre("closed"));
    EXPECT_FALSE(Group::create(*member.manager, member, nullptr, same));
}

}  // namespace
}  // namespace qf::rtmfp::sim
