#pragma once

#include <cstdlib>
#include <optional>
#include <string_view>

#include "base/handle.h"
#include "core/threading/data.h"
#include "platform/file.h"

namespace qf::http {

/// What a request sends: a stretch of a blob or of a file, neither of which is copied.
class RequestBody {
public:
    explicit RequestBody(Ref<Data> blob);

    /// Empty unless `path` is a regular file that can be read. The file is read rather than mapped, so that another
    /// program which shortens it fails the request and not the process.
    static std::optional<RequestBody> ofFile(std::string_view path);

    /// Keeps at most `length` bytes from `offset` on. False when `offset` lies past the end.
    [[nodiscard]] bool narrow(uint64_t offset, uint64_t length);

    uint64_t size() const { return size_; }

    /// Fills all of `out`, which must end within the body.
    [[nodiscard]] bool read(uint64_t offset, std::span<uint8_t> out) const;

private:
    RequestBody(platform::FileReader file, uint64_t size) : file_(std::move(file)), size_(size) {}

    Ref<Data> blob_;
    std::optional<platform::FileReader> file_;
    uint64_t start_ = 0;
    uint64_t size_;
};

/// Collects a response in one block that grows in place and then becomes a blob, without a copy.
class ResponseBody {
public:
    /// False when there is no memory for it.
    [[nodiscard]] bool append(Bytes bytes);

    size_t size() const { return size_; }

    /// Leaves the body empty. Gives no blob when there is no memory.
    Ref<Data> take();

private:
    bool resize(size_t capacity);

    Handle<uint8_t, std::free> bytes_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace qf::http
