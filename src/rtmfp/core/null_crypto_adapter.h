#pragma once

#include "rtmfp/core/crypto_adapter.h"
#include "rtmfp/util/random.h"

namespace qf::rtmfp {

struct NullCryptoKey final : CryptoKey {
    /// The peer's value, added to the checksum of packets sent.
    uint16_t farValue = 0;
    /// The own value, subtracted from the check value of packets received.
    uint16_t nearValue = 0;
};

/// The profile for trusted networks. Nothing is encrypted and nobody is authenticated: a certificate is a name, and a
/// packet ends in a 16-bit check value that only keeps strays out of a session.
class NullCryptoAdapter : public ICryptoAdapter {
public:
    /// `random` must outlive the adapter.
    explicit NullCryptoAdapter(std::string_view identity = "empty identity",
                               IRandomProvider& random = SystemRandomProvider::shared())
        : identity_(toData(asBytes(identity))), random_(random) {}

    std::optional<Keying> createInitiatorKey(const Certificate& responder) override;
    std::optional<Keying> createResponderKey(const Certificate& initiator, Bytes initiatorComponent) override;
    bool completeInitiatorKey(const Certificate& responder, Bytes responderComponent, CryptoKey& key) override;
    const CryptoKey& getDefaultKey() override { return defaultKey_; }
    Data getNearNonce(const CryptoKey& key) override;
    Data getFarNonce(const CryptoKey& key) override;

    std::optional<Bytes> sealPacket(const CryptoKey& key, Bytes plain, std::span<uint8_t> out) override;
    std::optional<Bytes> checkPacket(const CryptoKey& key, Bytes sealed, std::span<uint8_t> out) override;

    Data getOwnCertificate() override { return identity_; }
    std::optional<Certificate> importCertificate(Bytes bytes) override { return toData(bytes); }
    Data getKeyingExtra(Bytes) override { return {kSignature}; }
    bool acceptCertificate(Bytes, Bytes, const Certificate&) override { return true; }
    bool acceptKeying(const Certificate&) override { return true; }
    int32_t compareIdentities(const Certificate& peer) override;
    bool certificatesEqual(const Certificate& a, const Certificate& b) override { return a == b; }

    Data encodeEPD(std::string_view text) override { return toData(asBytes(text)); }
    Data certificateBytes(const Certificate& certificate) override { return certificate; }
    bool isEPDForSelf(Bytes epd) override { return epd.empty() || bytesEqual(epd, identity_); }
    bool certificateMatchesEPD(Bytes epd, const Certificate& certificate) override {
        return bytesEqual(epd, certificate);
    }
    std::optional<UINT256> peerIDFromCertificate(Bytes certificate) override;
    std::optional<UINT256> ownPeerID() override { return peerIDFromCertificate(identity_); }

    bool randomBytes(std::span<uint8_t> out) override { return random_.getRandomBytes(out); }
    size_t hashLength() override { return sizeof(uint32_t); }
    Data hash(Bytes bytes) override;
    Data hmac(Bytes key, Bytes bytes) override;

private:
    static constexpr uint8_t kSignature = 'X';

    Data identity_;
    IRandomProvider& random_;
    NullCryptoKey defaultKey_;
};

}  // namespace qf::rtmfp
