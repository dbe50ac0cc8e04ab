/*
 * Wraps the digests and HMAC of libcrypto, with each object owning one context from construction
 * to destruction. Bytes go through update into that context; finish copies the result into a fixed
 * buffer and readies the context for another message. The fetched implementations are shared by
 * all objects and kept until the process ends. An algorithm that cannot be set up makes the
 * constructor throw.
 */
#include "base/digest.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <stdexcept>

namespace qf {
namespace {

/// In the order of `DigestAlgorithm`. libcrypto knows them by the same names.
constexpr std::array kNames = {"MD5", "SHA1", "SHA256", "SHA384", "SHA512"};

const EVP_MD* implementationOf(DigestAlgorithm algorithm) {
    // Fetched once: naming the algorithm for each message costs more than hashing a short one.
    static const auto implementations = [] {
        std::array<const EVP_MD*, kNames.size()> fetched{};
        // A failed fetch leaves a null pointer here, which makes the initialization in the Digest
        // constructor fail.
        for (size_t i = 0; i < kNames.size(); ++i) fetched[i] = EVP_MD_fetch(nullptr, kNames[i], nullptr);
        return fetched;
    }();
    return implementations[static_cast<size_t>(algorithm)];
}

EVP_MAC_CTX* newHmacContext() {
    static EVP_MAC* const implementation = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    return implementation ? EVP_MAC_CTX_new(implementation) : nullptr;
}

}  // namespace

std::optional<DigestAlgorithm> digestAlgorithmNamed(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i) {
        // The index doubles as the enumerator, so the names and the enumeration must change
        // together. The comparison is exact: "sha1" finds nothing.
        if (name == kNames[i]) return static_cast<DigestAlgorithm>(i);
    }
    return std::nullopt;
}

Digest::Digest(DigestAlgorithm algorithm) : context_(EVP_MD_CTX_new()) {
    if (!context_ || !EVP_DigestInit_ex(context_, implementationOf(algorithm), nullptr)) {
        // The destructor does not run for an object whose constructor throws, so the context is
        // freed here. Freeing null does nothing.
        EVP_MD_CTX_free(context_);
        throw std::runtime_error("digest algorithm is not available");
    }
}

Digest::~Digest() {
    EVP_MD_CTX_free(context_);
}

DigestValue Digest::of(DigestAlgorithm algorithm, Bytes message) {
    Digest digest(algorithm);
    digest.update(message);
    return digest.finish();
}

void Digest::update(Bytes bytes) {
    EVP_DigestUpdate(context_, bytes.data(), bytes.size());
}

DigestValue Digest::finish() {
    DigestValue value;
    unsigned length = 0;
    EVP_DigestFinal_ex(context_, value.storage.data(), &length);
    value.length = length;
    // A null type keeps the algorithm that the context already has.
    EVP_DigestInit_ex(context_, nullptr, nullptr);
    return value;
}

Hmac::Hmac(DigestAlgorithm algorithm, Bytes key) : context_(newHmacContext()) {
    auto* name = const_cast<char*>(kNames[static_cast<size_t>(algorithm)]);
    // The array only points to the name, which is static. Length 0 makes libcrypto measure the
    // text itself, and the end marker is required.
    const OSSL_PARAM parameters[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, name, 0),
                                     OSSL_PARAM_construct_end()};
    // A key without an address would mean "the key of last time".
    if (key.empty()) key = asBytes("");
    if (!context_ || !EVP_MAC_init(context_, key.data(), key.size(), parameters)) {
        EVP_MAC_CTX_free(context_);
        throw std::runtime_error("digest algorithm is not available");
    }
}

Hmac::~Hmac() {
    EVP_MAC_CTX_free(context_);
}

size_t Hmac::length() const {
    return EVP_MAC_CTX_get_mac_size(context_);
}

void Hmac::update(Bytes bytes) {
    EVP_MAC_update(context_, bytes.data(), bytes.size());
}

DigestValue Hmac::finish() {
    DigestValue value;
    // The buffer's 64 bytes hold the longest result, that of SHA512.
    EVP_MAC_final(context_, value.storage.data(), &value.length, value.storage.size());
    // A null key restarts the computation under the key already set.
    EVP_MAC_init(context_, nullptr, 0, nullptr);
    return value;
}

}  // namespace qf
