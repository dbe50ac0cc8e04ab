#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/result.h"

namespace qf::platform {

enum class AddressFamily : uint8_t { none, ipv4, ipv6 };

/// An internet address with a port.
struct SocketAddress {
    AddressFamily family = AddressFamily::none;
    /// In network order. IPv4 uses the first four bytes and leaves the others zero.
    std::array<uint8_t, 16> address{};
    uint16_t port = 0;
    /// The interface of a link-local IPv6 address.
    uint32_t scope = 0;
};

/// The numeric form, without the port. A link-local IPv6 address ends in "%" and its interface's index.
std::string hostText(const SocketAddress& address);

/// The addresses of a host name or numeric address, in the resolver's order. Blocks while the name is looked up.
Result<std::vector<SocketAddress>> resolveHost(const std::string& host, uint16_t port);

}  // namespace qf::platform
