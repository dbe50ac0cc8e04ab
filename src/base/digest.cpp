#include "base/digest.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace qf {
namespace {

const EVP_MD* implementationOf(DigestAlgorithm algorithm) {
    // Fetched once: naming the algorithm for each message costs more than hashing a short one.
    static const std::array<const EVP_MD*, 5> implementations = {
        EVP_MD_fetch(nullptr, "MD5", nullptr),    EVP_MD_fetch(nullptr, "SHA1", nullptr),
        EVP_MD_fetch(nullptr, "SHA256", nullptr), EVP_MD_fetch(nullptr, "SHA384", nullptr),
        EVP_MD_fetch(nullptr, "SHA512", nullptr),
    };
    return implementations[static_cast<size_t>(algorithm)];
}

}  // namespace

Digest::Digest(DigestAlgorithm algorithm) : context_(EVP_MD_CTX_new()) {
    if (!context_ || !EVP_DigestInit_ex(context_, implementationOf(algorithm), nullptr)) {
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
    EVP_DigestInit_ex(context_, nullptr, nullptr);
    return value;
}

}  // namespace qf
