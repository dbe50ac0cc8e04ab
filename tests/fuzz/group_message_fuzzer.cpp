// A joined neighbour that says anything on any flow. The input is a row of steps: a byte that picks the flow and what
// happens around the message, a length byte, and the message.

#include <cstdlib>

#include "support/rtmfp/scripted_neighbor.h"

namespace qf::rtmfp::sim {
namespace {

constexpr Channel kChannels[] = {Channel::main,           Channel::direct,      Channel::control,
                                 Channel::postingControl, Channel::postingData, Channel::multicastControl,
                                 Channel::multicastData};
constexpr uint8_t kChannelMask = 0x0f;
constexpr uint8_t kOnNewFlow = 0x10;
constexpr uint8_t kThenWait = 0x20;

void play(ByteReader in) {
    Network network;
    GroupSettings settings{.participating = true, .requestOrder = RequestOrder::rarestFirst};
    settings.wanted.addRange(0, 50);
    settings.have.addRange(100, 200);
    Member member(network, "m", settings);
    ScriptedNeighbor peer(network, member);
    peer.join();

    while (const auto step = in.byte()) {
        const size_t length = in.byte().value_or(0);
        const Channel channel = kChannels[(*step & kChannelMask) % std::size(kChannels)];
        if (*step & kOnNewFlow) peer.close(channel);
        peer.send(channel, *in.take(std::min(length, in.remaining())));
        member.manager->runChokePass();
        if (*step & kThenWait) network.runFor(11'000);
    }
}

}  // namespace
}  // namespace qf::rtmfp::sim

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
    qf::rtmfp::sim::play(qf::ByteReader({bytes, length}));
    if (qf::rtmfp::Object::liveCount() != 0) std::abort();
    return 0;
}
