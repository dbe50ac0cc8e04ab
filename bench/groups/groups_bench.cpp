// What a stream costs on the wire, and how the work for a fragment, a member selection and a have set grows.

#include "support/report.h"
#include "support/rtmfp/group_member.h"

namespace qf::rtmfp::sim {
namespace {

/// All datagrams count, gossip and acknowledgements too, against the payload that was delivered. 1 is the ideal.
double bytesPerPayloadByte(uint32_t pushFanOut) {
    Network network;
    Crowd crowd(network, 33);
    crowd.settle();
    network.runFor(30'000);

    double received = 0;
    network.filter = [&](const Datagram& datagram) {
        received += static_cast<double>(datagram.bytes.size());
        return true;
    };
    crowd[0].publish({.streamID = {'s'}, .pushFanOut = pushFanOut});
    for (uint64_t i = 0; i < 1200; ++i, network.runFor(50)) crowd[0].sendMessage(contentFor(i, 3000), 1000);
    crowd[0].endStream();
    crowd.runUntilAll([](const Member& member) { return member.count("ended") > 0; }, 20'000);

    double delivered = 0;
    for (size_t i = 1; i < crowd.members.size(); ++i) {
        for (const Data& message : crowd[i].streamMessages) delivered += static_cast<double>(message.size());
    }
    return received / delivered;
}

/// For one message of that many fragments, the worst case for reassembly.
double secondsPerFragment(size_t count) {
    const Data message(count * 100);
    const auto send = [&] {
        Network network;
        Member member(network, "m");
        member.publish({.streamID = {'s'}});
        member.sendMessage(message, 100);
    };
    return bench::bestSeconds(send, 15) / static_cast<double>(count);
}

double selectionSecondsPerRecord(size_t count) {
    Network network;
    Member member(network, "m");
    for (size_t i = 0; i < count; ++i) member.group->findMember(asBytes(std::to_string(i)), true);
    const auto select = [&] { member.group->selectMembers(member.peerID(), false); };
    return bench::bestSeconds(select, 15) / static_cast<double>(count);
}

/// What a peer's have sets cost at worst: each range falls between two that are there already.
double haveSetSecondsPerRange(uint64_t count) {
    IndexSet halves[2];
    for (uint64_t i = 0; i < count; ++i) halves[i % 2].addIndex(2 * i);
    const auto apply = [&] {
        IndexSet peerHas;
        CountedIndexSet availability;
        for (const IndexSet& half : halves) {
            peerHas.addIndexSet(half);
            availability.addCountedRanges(half);
        }
        peerHas.removeIndexSet(halves[0]);
    };
    return bench::bestSeconds(apply, 15) / static_cast<double>(count);
}

}  // namespace
}  // namespace qf::rtmfp::sim

int main() {
    using namespace qf::rtmfp::sim;
    using qf::bench::atMost;
    atMost("stream to 32 members, fetched: bytes received per payload byte (ideal 1)", bytesPerPayloadByte(0), 1.2);
    atMost("stream to 32 members, pushed: bytes received per payload byte (ideal 1)", bytesPerPayloadByte(4), 1.2);
    atMost("cost per fragment, 10,000 held / 1,000 held (quadratic: 10)",
           secondsPerFragment(10'000) / secondsPerFragment(1000), 3);
    atMost("selection cost per record, 10,000 records / 1,000 records (quadratic: 10)",
           selectionSecondsPerRecord(10'000) / selectionSecondsPerRecord(1000), 3);
    atMost("have set cost per range, 100,000 ranges / 10,000 ranges (quadratic: 10)",
           haveSetSecondsPerRange(100'000) / haveSetSecondsPerRange(10'000), 3);
}
