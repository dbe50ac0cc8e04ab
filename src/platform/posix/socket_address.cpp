/*
 * Converts between portable socket addresses and the system's structures, and uses both forms to
 * print an address and to look up a host. The union in NativeAddress is told apart by its family
 * field, which its variants share. Ports are in network byte order in the native form and in host
 * order in the portable one.
 */
#include "platform/socket_address.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/posix/native_address.h"
#include "platform/posix/system_call.h"

namespace qf::platform {

// For any other family the structure stays zeroed and keeps its full length.
NativeAddress::NativeAddress(const SocketAddress& address) {
    if (address.family == AddressFamily::ipv6) {
        ipv6.sin6_family = AF_INET6;
        ipv6.sin6_port = htons(address.port);
        ipv6.sin6_scope_id = address.scope;
        std::memcpy(&ipv6.sin6_addr, address.address.data(), sizeof ipv6.sin6_addr);
    } else if (address.family == AddressFamily::ipv4) {
        ipv4 = {.sin_family = AF_INET, .sin_port = htons(address.port)};
        std::memcpy(&ipv4.sin_addr, address.address.data(), sizeof ipv4.sin_addr);
        length = sizeof ipv4;
    }
}

SocketAddress NativeAddress::portable() const {
    SocketAddress result;
    if (any.sa_family == AF_INET6) {
        result = {.family = AddressFamily::ipv6, .port = ntohs(ipv6.sin6_port), .scope = ipv6.sin6_scope_id};
        std::memcpy(result.address.data(), &ipv6.sin6_addr, sizeof ipv6.sin6_addr);
    } else if (any.sa_family == AF_INET) {
        result = {.family = AddressFamily::ipv4, .port = ntohs(ipv4.sin_port)};
        std::memcpy(result.address.data(), &ipv4.sin_addr, sizeof ipv4.sin_addr);
    }
    return result;
}

// inet_ntop() fails for an address without a family, and the text stays empty. A link-local IPv6
// address with scope 2 ends in %2.
std::string hostText(const SocketAddress& address) {
    const NativeAddress native(address);
    char text[INET6_ADDRSTRLEN] = "";
    inet_ntop(native.any.sa_family, address.address.data(), text, sizeof text);
    const bool isLinkLocal = address.family == AddressFamily::ipv6 && IN6_IS_ADDR_LINKLOCAL(&native.ipv6.sin6_addr);
    return isLinkLocal && address.scope != 0 ? text + ("%" + std::to_string(address.scope)) : text;
}

Result<std::vector<SocketAddress>> resolveHost(const std::string& host, uint16_t port) {
    // One socket type is named, so that an address is not listed once per type.
    const addrinfo hints{.ai_family = AF_UNSPEC, .ai_socktype = SOCK_DGRAM};
    addrinfo* first = nullptr;
    if (const int status = getaddrinfo(host.c_str(), nullptr, &hints, &first); status != 0) {
        // Only EAI_SYSTEM leaves its cause in errno.
        return status == EAI_SYSTEM ? lastError() : std::make_error_code(std::errc::host_unreachable);
    }
    const std::unique_ptr<addrinfo, void (*)(addrinfo*)> owner(first, freeaddrinfo);

    std::vector<SocketAddress> addresses;
    for (const addrinfo* entry = first; entry; entry = entry->ai_next) {
        NativeAddress native;
        // Capped so that a longer entry cannot overrun the structure.
        std::memcpy(&native.ipv6, entry->ai_addr, std::min(entry->ai_addrlen, native.length));
        SocketAddress address = native.portable();
        // No service was named in the lookup, so the port is filled in here.
        address.port = port;
        if (address.family != AddressFamily::none) addresses.push_back(address);
    }
    return addresses;
}

}  // namespace qf::platform
