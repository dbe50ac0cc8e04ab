#pragma once

#include "rtmfp/util/data.h"
#include "rtmfp/util/object.h"
#include "rtmfp/util/uint256.h"

namespace qf::rtmfp {

/// The keys of one session, in a form that only the adapter which made them knows.
class CryptoKey : public Object {};

/// A peer's certificate as `importCertificate` gave it.
using Certificate = Data;

/// A new key, and the component from which the peer derives its own.
struct Keying {
    Ref<CryptoKey> key;
    Data component;
};

/// A cryptography profile of RFC 7016. It belongs to whoever builds the instance, and outlives it.
class ICryptoAdapter {
public:
    virtual ~ICryptoAdapter() = default;

    virtual std::optional<Keying> createInitiatorKey(const Certificate& responder) = 0;
    virtual std::optional<Keying> createResponderKey(const Certificate& initiator, Bytes initiatorComponent) = 0;
    virtual bool completeInitiatorKey(const Certificate& responder, Bytes responderComponent, CryptoKey& key) = 0;
    /// Protects packets before keying.
    virtual const CryptoKey& getDefaultKey() = 0;
    /// One end's near nonce is the other's far nonce.
    virtual Data getNearNonce(const CryptoKey& key) = 0;
    virtual Data getFarNonce(const CryptoKey& key) = 0;

    /// Both give the part of `out` that they filled.
    virtual std::optional<Bytes> sealPacket(const CryptoKey& key, Bytes plain, std::span<uint8_t> out) = 0;
    virtual std::optional<Bytes> checkPacket(const CryptoKey& key, Bytes sealed, std::span<uint8_t> out) = 0;

    virtual Data getOwnCertificate() = 0;
    virtual std::optional<Certificate> importCertificate(Bytes bytes) = 0;
    /// The signature that ends a keying chunk.
    virtual Data getKeyingExtra(Bytes signedPart) = 0;
    /// Whether that peer made the signature.
    virtual bool acceptCertificate(Bytes signedPart, Bytes signature, const Certificate& signer) = 0;
    /// Whether a session with that peer is wanted at all.
    virtual bool acceptKeying(const Certificate& peer) = 0;
    /// 0 for the own identity. The sign settles whose handshake goes on when both ends open at once.
    virtual int32_t compareIdentities(const Certificate& peer) = 0;
    virtual bool certificatesEqual(const Certificate& a, const Certificate& b) = 0;

    /// An endpoint discriminator (EPD) says which endpoint a hello is meant for.
    virtual Data encodeEPD(std::string_view text) = 0;
    /// The EPD under which that peer's sessions are filed.
    virtual Data certificateBytes(const Certificate& certificate) = 0;
    virtual bool isEPDForSelf(Bytes epd) = 0;
    virtual bool certificateMatchesEPD(Bytes epd, const Certificate& certificate) = 0;
    virtual std::optional<UINT256> peerIDFromCertificate(Bytes certificate) = 0;
    virtual std::optional<UINT256> ownPeerID() = 0;

    virtual bool randomBytes(std::span<uint8_t> out) = 0;
    /// The length of what `hash` and `hmac` give.
    virtual size_t hashLength() = 0;
    virtual Data hash(Bytes bytes) = 0;
    virtual Data hmac(Bytes key, Bytes bytes) = 0;
};

}  // namespace qf::rtmfp
