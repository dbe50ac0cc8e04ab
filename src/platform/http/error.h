#pragma once

#include <system_error>

namespace qf::platform {

/// Why an HTTP session failed. Lua code sees these numbers.
enum class HttpError {
    accessDenied = 5,
    outOfMemory = 8,
    invalidParameter = 87,
    timeout = 12002,
    invalidUrl = 12005,
    unknownScheme = 12006,
    nameNotResolved = 12007,
    cancelled = 12017,
    cannotConnect = 12029,
    connectionLost = 12030,
    invalidResponse = 12152,
    redirectFailed = 12156,
    tlsFailure = 12175,
};

/// The code's `message()` is a fixed English text that ends in CR LF, or empty for a number that is not listed above.
std::error_code make_error_code(HttpError error);

}  // namespace qf::platform

template <>
struct std::is_error_code_enum<qf::platform::HttpError> : std::true_type {};
