#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/socket_address.h"

namespace qf::platform {

/// A socket address as system calls take and fill it.
struct NativeAddress {
    NativeAddress() = default;
    explicit NativeAddress(const SocketAddress& address);

    /// Other families than IPv4 and IPv6 give `AddressFamily::none`.
    SocketAddress portable() const;

    union {
        sockaddr_in6 ipv6{};
        sockaddr_in ipv4;
        sockaddr any;
    };
    socklen_t length = sizeof(sockaddr_in6);
};

}  // namespace qf::platform
