#pragma once

#include <span>

#include "platform/descriptor.h"
#include "platform/result.h"
#include "platform/socket_address.h"

namespace qf::platform {

/// A bound datagram socket. No call blocks, and child processes do not inherit it.
class UdpSocket {
public:
    struct Datagram {
        size_t length = 0;
        SocketAddress source;
    };

    /// Fails when the port is taken. Port 0 lets the system choose.
    static Result<UdpSocket> bind(const SocketAddress& address);

    int descriptor() const { return descriptor_.get(); }
    Result<SocketAddress> localAddress() const;

    std::error_code send(std::span<const uint8_t> bytes, const SocketAddress& destination) const;

    /// Takes one waiting datagram. One that `buffer` cannot hold is dropped, with `std::errc::message_size`.
    Result<Datagram> receive(std::span<uint8_t> buffer) const;

private:
    explicit UdpSocket(Descriptor descriptor) : descriptor_(std::move(descriptor)) {}

    Descriptor descriptor_;
};

}  // namespace qf::platform
