#pragma once

#include <system_error>
#include <utility>

namespace qf::platform {

/// Owns an open file, socket or other handle of the system.
class Descriptor {
public:
    Descriptor() = default;
    /// Takes over `handle`; a negative one, as a failed call gives it, is no handle.
    explicit Descriptor(int handle) : handle_(handle) {}
    Descriptor(Descriptor&& other) noexcept : handle_(other.leak()) {}
    Descriptor& operator=(Descriptor other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    ~Descriptor() { close(); }

    explicit operator bool() const { return handle_ >= 0; }
    int get() const { return handle_; }

    /// Gives the handle to the caller.
    [[nodiscard]] int leak() { return std::exchange(handle_, -1); }

    /// Closes early, for writers that must hear of a delayed failure.
    std::error_code close();

private:
    int handle_ = -1;
};

}  // namespace qf::platform
