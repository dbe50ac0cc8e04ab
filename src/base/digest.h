#pragma once

#include <array>

#include "base/bytes.h"

struct evp_md_ctx_st;

namespace qf {

enum class DigestAlgorithm { md5, sha1, sha256, sha384, sha512 };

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

}  // namespace qf
