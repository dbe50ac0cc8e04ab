// Instances on real sockets.

#include <gtest/gtest.h>

#include "rtmfp/core/basic_posix_platform_adapter.h"
#include "rtmfp/core/recv_flow.h"
#include "rtmfp/core/send_flow.h"
#include "support/rtmfp/simulator.h"

namespace qf::rtmfp {
namespace {

// One end of the exchange: it writes 100'000 bytes when a flow can take them, accepts what is
// opened to it and stops the loop at the first message. Members are built in the order declared,
// so the instance comes after the adapters it is given, and goes before them.
struct SocketEnd final : IAPIAdapter {
    SocketEnd(IRunLoop& runLoop, std::string_view identity) : loop(runLoop), platform(runLoop), crypto(identity) {
        platform.setInstance(instance);
    }

    bool onSendFlowWritable(SendFlow& flow, void*) override { return !flow.write(Data(100'000)); }
    void onRecvFlow(RecvFlow& flow) override { flow.accept(1 << 20, nullptr, ReceiveMode::inOrder); }
    void onRecvFlowMessage(RecvFlow& flow, void*, Bytes, uint64_t, size_t) override {
        heardFrom = flow.copyPeerAddress();
        loop.stop();
    }

    IRunLoop& loop;
    BasicPosixPlatformAdapter platform;
    NullCryptoAdapter crypto;
    SimpleMetadataAdapter metadata;
    std::optional<Sockaddr> heardFrom;
    Instance instance{platform, *this, crypto, metadata};
};

Sockaddr loopback(uint16_t port) {
    return sim::address("127.0.0.1:" + std::to_string(port));
}

TEST(Sockets, AnIPv6SocketServesIPv4PeersUnderTheirPlainAddress) {
    SelectRunLoop loop;
    SocketEnd client(loop, "client"), server(loop, "server");
    // Port 0 lets the system choose, so the port is read back later with boundPort().
    if (!server.platform.addInterface(sim::address("[::ffff:127.0.0.1]:0"))) GTEST_SKIP() << "this system has no IPv6";
    ASSERT_TRUE(client.platform.addInterface(loopback(0)));

    // The first address cannot even be sent to.
    const Sockaddr addresses[] = {sim::address("[::1]:9"), loopback(server.platform.boundPort())};
    client.instance.openFlow(addresses, "m", 1 << 20, 3, nullptr)->notifyWhenWritable();
    // Ends when the server hears a message, or when the time is up with heardFrom still empty,
    // which fails the check below.
    loop.run(60'000);
    EXPECT_EQ(server.heardFrom, loopback(client.platform.boundPort()));
}

TEST(Sockets, AnOversizedDatagramIsDroppedAndNotCut) {
    const auto socket = platform::UdpSocket::bind(loopback(0).socketAddress());
    ASSERT_FALSE(socket->send(Data(kLongestDatagram + 1), *socket->localAddress()));
    platform::Watch watch{socket->descriptor()};
    ASSERT_TRUE(platform::waitForDescriptors({&watch, 1}, std::nullopt));
    Data buffer(kLongestDatagram);
    // The datagram is one byte longer than the buffer. The first call must report that instead of
    // handing over cut data, and the second finds nothing left to read.
    EXPECT_EQ(socket->receive(buffer).error(), std::errc::message_size);
    EXPECT_EQ(socket->receive(buffer).error(), std::errc::operation_would_block);
}

}  // namespace
}  // namespace qf::rtmfp
