#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/result.h"

namespace qf::platform {

/// A whole regular file, mapped read-only. It holds no descriptor, and while it lives `FileWriter` refuses to replace
/// the file. Another program that shortens the file can still make the bytes unreadable.
class MappedFile {
public:
    static Result<MappedFile> open(std::string_view path);

    MappedFile(MappedFile&& other) noexcept : bytes_(std::exchange(other.bytes_, {})) {}
    ~MappedFile();

    /// An empty file has no mapping, and its bytes no address.
    std::span<const uint8_t> bytes() const { return bytes_; }

private:
    explicit MappedFile(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    std::span<const uint8_t> bytes_;
};

}  // namespace qf::platform
