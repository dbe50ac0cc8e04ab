#pragma once

#include "endpoint.h"

namespace qf::rtmfp::sim {

/// An instance named "host" (686f7374) and a peer that speaks to it in hand-written packets.
struct WireFixture : testing::Test {
    /// What the host sends in answer to some chunks of the session.
    std::vector<std::string> answerTo(std::string_view chunks) {
        peer.send(chunks);
        return peer.chunks();
    }

    /// When the host sends something during that time, counted from now.
    std::vector<uint64_t> sendingTimes(Duration wait) {
        const uint64_t start = network.elapsed();
        std::vector<uint64_t> times;
        for (const WirePacket& packet : peer.packets(wait)) times.push_back(packet.arrival - start);
        return times;
    }

    LeakCheck leakCheck;
    Network network;
    Endpoint host{network, "host"};
    WirePeer peer{network, host.host};
};

/// For tests that hold whichever end opened the session.
struct EitherRole : WireFixture, testing::WithParamInterface<bool> {
    void SetUp() override {
        if (GetParam()) return peer.initiate();
        const auto opener = host.openFlow(peer.address());
        peer.respond();
        opener->close();
    }

    /// A flow of the host's, with the metadata "m", whose ID the tests know as 03.
    Ref<SendFlow> openFlow(Priority priority = 3) {
        if (GetParam()) host.openFlow(peer.address())->close();
        return host.openFlow(peer.address(), "m", priority);
    }
};

inline std::string roleName(const testing::TestParamInfo<bool>& info) {
    return info.param ? "Responder" : "Initiator";
}

}  // namespace qf::rtmfp::sim
