/*
 * Holds a value or an error code and converts implicitly from either, so a function can return
 * both directly. Whether the value is present decides success.
 */
#pragma once

#include <optional>
#include <system_error>
#include <utility>

namespace qf::platform {

/// What an operation gave, or the error that kept it from giving anything.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(std::error_code error) : error_(error) {}
    Result(std::errc error) : error_(std::make_error_code(error)) {}

    // A Result made from an error code of 0 still counts as failed, as it has no value.
    explicit operator bool() const { return value_.has_value(); }
    std::error_code error() const { return error_; }

    // Access needs a value: test the Result first, as reading an empty optional is undefined.
    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }
    T&& operator*() && { return std::move(*value_); }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

    // Callable only on a temporary or a moved Result, because it moves the value out.
    T valueOr(T fallback) && { return std::move(value_).value_or(std::move(fallback)); }

private:
    std::optional<T> value_;
    std::error_code error_;
};

}  // namespace qf::platform
