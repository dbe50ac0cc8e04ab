#pragma once

#include <algorithm>
#include <optional>

#include "base/digest.h"

namespace qf::rtmfp {

using SHA256Value = std::array<uint8_t, 32>;

/// One SHA-256 digest in progress.
class SHA256Context {
public:
    void reset() {
        digest_.finish();
        result_.reset();
        corrupted_ = false;
    }

    /// Input after the result is refused, and spoils the context until `reset`.
    bool input(Bytes bytes) {
        if (bytes.empty()) return true;
        if (result_) corrupted_ = true;
        if (!corrupted_) digest_.update(bytes);
        return !corrupted_;
    }

    /// The same value however often it is asked for.
    std::optional<SHA256Value> result() {
        if (corrupted_) return std::nullopt;
        if (!result_) std::copy_n(digest_.finish().storage.begin(), sizeof(SHA256Value), result_.emplace().begin());
        return result_;
    }

private:
    Digest digest_{DigestAlgorithm::sha256};
    std::optional<SHA256Value> result_;
    bool corrupted_ = false;
};

inline SHA256Value sha256(Bytes bytes) {
    SHA256Context context;
    context.input(bytes);
    return *context.result();
}

}  // namespace qf::rtmfp
