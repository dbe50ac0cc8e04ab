/*
 * Exchanges random 16-bit values in place of real keys and seals packets with a shifted checksum.
 * Each side sends its nearValue as its component, and the other side stores it as farValue. The
 * sender adds farValue to the checksum and the receiver subtracts nearValue, so the two cancel out
 * between matching keys. The hashes for cookies and identities are short ones, except for peer
 * IDs.
 */
#include "rtmfp/core/null_crypto_adapter.h"

#include <algorithm>

#include "rtmfp/util/sha256.h"

namespace qf::rtmfp {
namespace {

constexpr size_t kCheckValueLength = sizeof(uint16_t);

// The cast is unchecked: the key must be one that this kind of adapter made.
const NullCryptoKey& nullKey(const CryptoKey& key) {
    return static_cast<const NullCryptoKey&>(key);
}

template <class Number>
Data bigEndian(Number value) {
    Data bytes(sizeof value);
    // Fills from the last byte: 0x1234 puts 0x34 at index 1, then 0x12 at index 0.
    for (size_t i = bytes.size(); i-- > 0; value >>= 8) bytes[i] = static_cast<uint8_t>(value);
    return bytes;
}

}  // namespace

std::optional<Keying> NullCryptoAdapter::createInitiatorKey(const Certificate&) {
    Data component(sizeof(uint16_t));
    if (!randomBytes(component)) return std::nullopt;
    auto key = makeRef<NullCryptoKey>();
    key->nearValue = *ByteReader(component).bigEndian<uint16_t>();
    return Keying{std::move(key), std::move(component)};
}

std::optional<Keying> NullCryptoAdapter::createResponderKey(const Certificate& initiator, Bytes initiatorComponent) {
    // The two roles make their keys alike.
    auto keying = NullCryptoAdapter::createInitiatorKey(initiator);
    // An initiator's component that is too short yields no keying at all.
    if (!keying || !NullCryptoAdapter::completeInitiatorKey(initiator, initiatorComponent, *keying->key)) return {};
    return keying;
}

bool NullCryptoAdapter::completeInitiatorKey(const Certificate&, Bytes responderComponent, CryptoKey& key) {
    // Needs two bytes and ignores further ones. On a shorter component the key stays as it was.
    const auto value = ByteReader(responderComponent).bigEndian<uint16_t>();
    if (value) static_cast<NullCryptoKey&>(key).farValue = *value;
    return value.has_value();
}

Data NullCryptoAdapter::getNearNonce(const CryptoKey& key) {
    return bigEndian(nullKey(key).nearValue);
}

Data NullCryptoAdapter::getFarNonce(const CryptoKey& key) {
    return bigEndian(nullKey(key).farValue);
}

std::optional<Bytes> NullCryptoAdapter::sealPacket(const CryptoKey& key, Bytes plain, std::span<uint8_t> out) {
    if (out.size() < plain.size() + kCheckValueLength) return std::nullopt;
    // The sum wraps at 16 bits: a checksum of 0xFFF0 and a farValue of 0x0020 give 0x0010, from
    // which checkPacket gets 0xFFF0 back by the same wrapping.
    const auto checkValue = static_cast<uint16_t>(onesComplementChecksum16(plain) + nullKey(key).farValue);
    std::copy(plain.begin(), plain.end(), out.begin());
    out[plain.size()] = static_cast<uint8_t>(checkValue >> 8);
    out[plain.size() + 1] = static_cast<uint8_t>(checkValue);
    return out.first(plain.size() + kCheckValueLength);
}

std::optional<Bytes> NullCryptoAdapter::checkPacket(const CryptoKey& key, Bytes sealed, std::span<uint8_t> out) {
    // The first test keeps the subtraction in the second from wrapping below zero.
    if (sealed.size() < kCheckValueLength || sealed.size() - kCheckValueLength > out.size()) return std::nullopt;
    const Bytes plain = sealed.first(sealed.size() - kCheckValueLength);
    const uint16_t checkValue = *ByteReader(sealed.last(kCheckValueLength)).bigEndian<uint16_t>();
    if (static_cast<uint16_t>(checkValue - nullKey(key).nearValue) != onesComplementChecksum16(plain)) return {};
    std::copy(plain.begin(), plain.end(), out.begin());
    return out.first(plain.size());
}

int32_t NullCryptoAdapter::compareIdentities(const Certificate& peer) {
    // The sign of the wrapped difference is what counts: it is reversed at the other end, which
    // lets Instance::admitInitiator settle two handshakes that cross.
    return static_cast<int32_t>(hashBytes(peer) - hashBytes(identity_));
}

std::optional<UINT256> NullCryptoAdapter::peerIDFromCertificate(Bytes certificate) {
    return UINT256::fromBytes(sha256(certificate));
}

Data NullCryptoAdapter::hash(Bytes bytes) {
    return bigEndian(hashBytes(bytes));
}

Data NullCryptoAdapter::hmac(Bytes key, Bytes bytes) {
    // The key enters as its hash, so it may have any length.
    return bigEndian(hashBytes(bytes, hashBytes(key)));
}

}  // namespace qf::rtmfp
