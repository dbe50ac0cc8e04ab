#pragma once

#include <memory>

#include "platform/udp_socket.h"
#include "rtmfp/core/adapters.h"
#include "rtmfp/core/packet.h"
#include "rtmfp/util/run_loop.h"

namespace qf::rtmfp {

/// Runs an instance on a run loop, with real UDP sockets. Used on the loop's thread, or while the loop is not running.
/// The loop must not run between the end of the instance and `close`.
class BasicPosixPlatformAdapter : public IPlatformAdapter {
public:
    explicit BasicPosixPlatformAdapter(IRunLoop& runLoop) : runLoop_(runLoop) {}
    ~BasicPosixPlatformAdapter() override { close(); }

    /// Once, before any interface is added.
    bool setInstance(Instance& instance);
    bool addInterface(const Sockaddr& address);
    /// Adds an interface on every IPv4 address.
    bool bindPort(uint16_t port) { return addInterface(Sockaddr::any(AddressFamily::ipv4, port)); }
    /// The port of the latest interface, also where the system chose it.
    uint16_t boundPort() const { return port_; }

    /// Closes the sockets and never calls the instance again. Not for use from within a call of the instance, other
    /// than `onShutdownComplete`.
    void close();

    Time getCurrentTime() override { return runLoop_.getCurrentTime(); }
    void onTimersChanged() override;
    void doLater() override;
    void notifyWhenInterfaceWritable(PlatformInterfaceID id) override;
    void writePacket(Bytes datagram, const Sockaddr& destination, PlatformInterfaceID id) override;

private:
    struct SocketInterface {
        struct Unsent {
            Data datagram;
            Sockaddr destination;
        };

        platform::UdpSocket socket;
        AddressFamily family;
        InterfaceID instanceID = kNoNode;
        /// The instance has something to send.
        bool wantsToWrite = false;
        bool watchedForWriting = false;
        /// The datagram that found the socket full. Nothing else is sent until it has gone.
        std::optional<Unsent> unsent;
    };

    SocketInterface* interfaceAt(PlatformInterfaceID id);
    void onReadable(SocketInterface& interface);
    void onWritable(SocketInterface& interface);
    void sendQueued(SocketInterface& interface);
    void send(SocketInterface& interface, Bytes datagram, const Sockaddr& destination);
    void updateWriteWatch(SocketInterface& interface);

    IRunLoop& runLoop_;
    Instance* instance_ = nullptr;
    ScopedTimer instanceTimer_;
    ScopedTimer workTimer_;
    List<std::unique_ptr<SocketInterface>> interfaces_;
    /// The interface whose socket event is being handled.
    const SocketInterface* serving_ = nullptr;
    uint16_t port_ = 0;
    bool closed_ = false;
    std::array<uint8_t, kLongestDatagram> receiveBuffer_{};
};

}  // namespace qf::rtmfp
