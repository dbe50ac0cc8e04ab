/*
 * Orders, converts and serialises socket addresses. The family decides how many bytes of the
 * address storage count. `encode` and `decode` share the wire form, while `image` has a layout of
 * its own that only feeds the hash.
 */
#include "rtmfp/util/sockaddr.h"

#include <algorithm>
#include <tuple>

namespace qf::rtmfp {
namespace {

constexpr size_t kIPv4Length = 4;
constexpr size_t kIPv6Length = 16;
constexpr uint8_t kIPv6Flag = 0x80;
constexpr uint8_t kOriginMask = 0x03;
constexpr std::array<uint8_t, 12> kMappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

}  // namespace

// The family comes first, so an IPv4 address and its IPv4-mapped form are unequal. The whole
// storage is compared, even behind an IPv4 address.
std::strong_ordering Sockaddr::operator<=>(const Sockaddr& other) const {
    return std::tie(address_.family, address_.port, address_.address) <=>
           std::tie(other.address_.family, other.address_.port, other.address_.address);
}

Bytes Sockaddr::addressBytes() const {
    if (family() == AddressFamily::none) return {};
    return Bytes(address_.address).first(family() == AddressFamily::ipv6 ? kIPv6Length : kIPv4Length);
}

bool Sockaddr::setFamily(AddressFamily wanted) {
    if (wanted == family()) return true;

    platform::SocketAddress converted{.family = wanted, .port = port()};
    const Bytes bytes = addressBytes();
    if (family() == AddressFamily::ipv4 && wanted == AddressFamily::ipv6) {
        const auto tail = std::copy(kMappedPrefix.begin(), kMappedPrefix.end(), converted.address.begin());
        std::copy_n(bytes.begin(), kIPv4Length, tail);
    } else if (family() == AddressFamily::ipv6 && wanted == AddressFamily::ipv4 &&
               bytesEqual(bytes.first(kMappedPrefix.size()), kMappedPrefix)) {
        std::copy_n(bytes.last(kIPv4Length).begin(), kIPv4Length, converted.address.begin());
    } else {
        return false;
    }
    // `bytes` is a view of `address_`, so the overwrite has to come after the copying. A refused
    // change alters nothing.
    address_ = converted;
    return true;
}

void Sockaddr::encode(Data& out) const {
    const bool isIPv6 = family() == AddressFamily::ipv6;
    // An address without a family goes out in the IPv4 form, and `decode` gives it back as IPv4.
    // IPv6 with origin `relay` yields the flags 0x83.
    const auto originBits = static_cast<uint8_t>(family() == AddressFamily::none ? AddressOrigin::unknown : origin_);
    out.push_back((isIPv6 ? kIPv6Flag : 0) | originBits);
    appendBytes(out, Bytes(address_.address).first(isIPv6 ? kIPv6Length : kIPv4Length));
    appendBigEndian16(out, port());
}

std::optional<Sockaddr> Sockaddr::decode(ByteReader& in) {
    const auto flags = in.byte();
    if (!flags) return std::nullopt;
    const bool isIPv6 = *flags & kIPv6Flag;
    const auto bytes = in.take(isIPv6 ? kIPv6Length : kIPv4Length);
    const auto port = in.bigEndian<uint16_t>();
    if (!bytes || !port) return std::nullopt;

    Sockaddr result = any(isIPv6 ? AddressFamily::ipv6 : AddressFamily::ipv4, *port);
    std::copy(bytes->begin(), bytes->end(), result.address_.address.begin());
    // Two bits cover exactly the four origins; the other flag bits are ignored.
    result.origin_ = static_cast<AddressOrigin>(*flags & kOriginMask);
    return result;
}

Data Sockaddr::image() const {
    if (family() == AddressFamily::none) return {};
    constexpr uint8_t kIPv4Code = 2;
    constexpr uint8_t kIPv6Code = 23;
    const bool isIPv6 = family() == AddressFamily::ipv6;

    Data bytes{isIPv6 ? kIPv6Code : kIPv4Code, 0};
    appendBigEndian16(bytes, port());
    if (isIPv6) appendLittleEndian32(bytes, 0);
    appendBytes(bytes, addressBytes());
    bytes.resize(isIPv6 ? 28 : 16);
    return bytes;
}

}  // namespace qf::rtmfp
