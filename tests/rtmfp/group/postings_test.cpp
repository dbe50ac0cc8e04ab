/*
 * Runs postings through whole crowds and through single members whose neighbors are scripted byte
 * by byte. A short posting is pushed whole on the data channel, while a longer one is announced by
 * ID on the control channel and sent when asked for. In the control messages 30 announces an ID,
 * 3a asks for it and 3e answers that it cannot be had. Taking messages empties a channel's queue,
 * so each check sees what came since the last take on that channel.
 */
#include "group_test.h"

namespace qf::rtmfp::sim {
namespace {

using Postings = GroupTest;

// The two lengths sit on either side of the limit: 16 bytes are still sent whole, 17 are announced
// first.
const std::string kShort(16, 's');
const std::string kLong(17, 'l');

std::string idOf(Member& member, std::string_view posting) {
    // Eight bytes of the hash give the 16 hex digits that follow the message type in the scripted
    // control messages.
    return toHex(Bytes(member.crypto.hash(asBytes(posting))).first(8));
}

TEST_F(Postings, ReachEveryOtherMemberExactlyOnce) {
    network.conditions = {.delay = 20, .jitter = 10, .loss = 0.02};
    Crowd crowd(network, 24);
    ASSERT_TRUE(crowd.settle());

    std::map<std::string, const Member*> authors;
    for (size_t i = 0; i < 96; ++i) {
        // The leading number keeps the postings distinct, and the tail of 0, 1000 or 2000 dots
        // mixes pushed and announced ones. Posting 5, for example, has 2000 dots.
        const std::string posting = std::to_string(i) + std::string(i % 3 * 1000, '.');
        authors[posting] = &crowd[i % 24];
        EXPECT_TRUE(crowd[i % 24].group->onPosting(asBytes(posting), nullptr));
        network.runFor(30);
    }
    network.runFor(30'000);
    for (const auto& member : crowd) {
        std::vector<std::string> expected;
        for (const auto& [posting, author] : authors) {
            if (author != member.get()) expected.push_back(posting);
        }
        // Arrival order differs between members, while the map yields the expected postings
        // sorted. A duplicate makes the vector longer and fails the comparison too.
        std::sort(member->postings.begin(), member->postings.end());
        // Comparing to a bool keeps a failure message down to a name and a count, without the long
        // postings.
        EXPECT_TRUE(member->postings == expected) << member->name << " has " << member->postings.size();
    }
    // A member that joins after the postings have spread must not be given old ones.
    Member& late = crowd.add();
    network.runFor(20'000);
    EXPECT_THAT(late.postings, IsEmpty());
}

TEST_F(Postings, AreFetchedFromTheNextHolderWhenOneFails) {
    using Failure = std::function<void(std::optional<ScriptedNeighbor>&, const std::string& id)>;
    // Two holders answer with a control message, one closes its main flow and one vanishes without
    // a word. Only silence has to be noticed by waiting, so that case alone has patience.
    const std::pair<Failure, Duration> cases[] = {
        {[](auto& holder, auto& id) { holder->send(Channel::postingControl, "3e" + id); }, 0},
        {[](auto& holder, auto& id) { holder->send(Channel::postingControl, "39" + id); }, 0},
        {[](auto& holder, auto&) { holder->close(Channel::main); }, 0},
        {[](auto& holder, auto&) { holder.reset(); }, 11'000},
    };
    for (const auto& [fail, patience] : cases) {
        Member member(network, "m", {.fetchDelay = 500});
        const std::string id = idOf(member, kLong);
        // The optional lets the last case destroy this neighbor in the middle of the test.
        std::optional<ScriptedNeighbor> first(std::in_place, network, member, "first");
        first->join();
        ScriptedNeighbor second(network, member, "second");
        second.join();
        second.send(Channel::postingControl, "30" + id + "01020304");
        first->send(Channel::postingControl, "30" + id);
        network.runFor(350);
        // The request must not be out yet after 350 but must be after 100 more, which brackets the
        // fetch delay. Only one holder is asked, although both have announced.
        EXPECT_THAT(first->take(Channel::postingControl), IsEmpty());
        network.runFor(100);
        EXPECT_THAT(first->take(Channel::postingControl), MessagesAre("3a" + id));
        EXPECT_THAT(second.take(Channel::postingControl), IsEmpty());

        fail(first, id);
        network.runFor(patience);
        EXPECT_THAT(second.take(Channel::postingControl), MessagesAre("3a" + id));
        second.send(Channel::postingData, asBytes(kLong));
        // The second copy must be neither delivered nor answered with another request.
        second.send(Channel::postingData, asBytes(kLong));
        network.runFor(30'000);
        EXPECT_THAT(member.postings, ElementsAre(kLong));
        EXPECT_THAT(second.take(Channel::postingControl), IsEmpty());
    }
}

TEST_F(Postings, AreSentWholeOrAnnouncedAndForgottenAfterFiveMinutes) {
    Member member(network, "m");
    ScriptedNeighbor peer(network, member);
    peer.join();
    const std::string id = idOf(member, kLong);
    member.group->onPosting(asBytes(kShort), nullptr);
    member.group->onPosting(asBytes(kLong), nullptr);
    network.runFor(299'000);
    peer.send(Channel::postingControl, "3a" + id);
    // The short posting was pushed when it was made and has waited in the queue since. The long
    // one is the answer to the request just sent.
    EXPECT_THAT(peer.take(Channel::postingData), ElementsAre(toHex(asBytes(kShort)), toHex(asBytes(kLong))));
    network.runFor(1000);
    peer.send(Channel::postingControl, "3a" + id);
    // The 30 is the original announcement, not taken until now. The 3e shows that the posting is
    // gone after 300'000.
    EXPECT_THAT(peer.take(Channel::postingControl), MessagesAre("30" + id, "3e" + id));

    member.group->close();
    EXPECT_FALSE(member.group->onPosting(asBytes(kShort), nullptr));
}

TEST_F(Postings, ARefusedOneIsServedButNotPassedOn) {
    Member member(network, "m");
    member.forwardsPostings = false;
    ScriptedNeighbor author(network, member, "author");
    author.join();
    ScriptedNeighbor other(network, member, "other");
    other.join();
    author.send(Channel::postingData, asBytes(kShort));
    network.runFor(1000);
    EXPECT_THAT(other.take(Channel::postingData), IsEmpty());
    // Even a posting short enough to be pushed can be asked for by its ID.
    other.send(Channel::postingControl, "3a" + idOf(member, kShort));
    EXPECT_THAT(other.take(Channel::postingData), ElementsAre(toHex(asBytes(kShort))));
}

TEST_F(Postings, AreNotFetchedAfterTwoMinutes) {
    Member member(network, "m");
    ScriptedNeighbor peer(network, member);
    peer.join();
    peer.send(Channel::postingControl, "30 0102030405060708");
    network.runFor(121'000);
    // The peer never delivers, so the member keeps repeating its request. Once it has given up, a
    // fresh announcement of the same ID must not start it again.
    EXPECT_GT(peer.take(Channel::postingControl).size(), 5u);
    peer.send(Channel::postingControl, "30 0102030405060708");
    network.runFor(60'000);
    EXPECT_THAT(peer.take(Channel::postingControl), IsEmpty());
}

}  // namespace
}  // namespace qf::rtmfp::sim
