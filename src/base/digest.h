#pragma once

#include <array>
#include <optional>

#include "base/bytes.h"

struct evp_mac_ctx_st;
struct evp_md_ctx_st;

namespace qf {

enum class DigestAlgorithm { md5, sha1, sha256, sha384, sha512 };

/// The algorithm whose name is exactly "MD5", "SHA1", "SHA256", "SHA384" or "SHA512".
std::optional<DigestAlgorithm> digestAlgorithmNamed(std::string_view name);

/// The result of a digest.
struct DigestValue {
    static constexpr size_t kLongest = 64;

    Bytes bytes() const { return {storage.data(), length}; }

    std::array<uint8_t, kLongest> storage{};
    size_t length = 0;
};

/// A message digest in progress. Throws `std::runtime_error` when the system refuses the algorithm.
class Digest {
public:
    explicit Digest(DigestAlgorithm algorithm);
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;
    ~Digest();

    static DigestValue of(DigestAlgorithm algorithm, Bytes message);

    void update(Bytes bytes);

    /// Gives the digest of all that was added, and starts a fresh message.
    DigestValue finish();

private:
    evp_md_ctx_st* context_;
};

/// A keyed digest in progress. Throws `std::runtime_error` when the system refuses the algorithm.
class Hmac {
public:
    Hmac(DigestAlgorithm algorithm, Bytes key);
    Hmac(const Hmac&) = delete;
    Hmac& operator=(const Hmac&) = delete;
    ~Hmac();

    /// The length of what `finish` gives.
    size_t length() const;

    void update(Bytes bytes);

    /// Gives the digest of all that was added, and starts a fresh message under the same key.
    DigestValue finish();

private:
    evp_mac_ctx_st* context_;
};

}  // namespace qf
