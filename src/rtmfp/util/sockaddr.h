#pragma once

#include <compare>

#include "platform/socket_address.h"
#include "rtmfp/util/data.h"

namespace qf::rtmfp {

using platform::AddressFamily;

/// How an address came to be known.
enum class AddressOrigin : uint8_t { unknown, local, observed, relay };

/// An IPv4 or IPv6 address with its port, or none. Comparisons leave out origin and scope.
class Sockaddr {
public:
    Sockaddr() = default;
    explicit Sockaddr(const platform::SocketAddress& address) : address_(address) {}

    /// The wildcard address of a family.
    static Sockaddr any(AddressFamily family, uint16_t port) { return Sockaddr({.family = family, .port = port}); }

    bool operator==(const Sockaddr& other) const { return (*this <=> other) == 0; }
    std::strong_ordering operator<=>(const Sockaddr& other) const;

    const platform::SocketAddress& socketAddress() const { return address_; }
    AddressFamily family() const { return address_.family; }
    uint16_t port() const { return address_.port; }
    void setPort(uint16_t port) { address_.port = port; }
    AddressOrigin origin() const { return origin_; }
    void setOrigin(AddressOrigin origin) { origin_ = origin; }
    /// 4, 16 or no bytes, in network order.
    Bytes addressBytes() const;

    /// Converts between an IPv4 address and its IPv4-mapped IPv6 form. Any other change is refused.
    bool setFamily(AddressFamily family);
    bool isCompatibleWithFamily(AddressFamily family) const { return Sockaddr(*this).setFamily(family); }

    /// Reads "1.2.3.4:80" or "[::1]:80" and tells how many characters that took. 0 leaves the address as it was.
    size_t setFromPresentation(std::string_view text);
    std::string toPresentation() const;

    /// The wire form: flags with the origin, address, port.
    void encode(Data& out) const;
    static std::optional<Sockaddr> decode(ByteReader& in);

    /// Family, port and address in a fixed layout, for hashing.
    Data image() const;
    uint32_t hash() const { return hashBytes(image()); }

private:
    platform::SocketAddress address_;
    AddressOrigin origin_ = AddressOrigin::unknown;
};

}  // namespace qf::rtmfp
