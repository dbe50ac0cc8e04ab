// The user's credential store. Nothing is cached, and a call may wait for the user to unlock the store.
// Targets and user names must be well-formed UTF-8 without NUL; secrets may be any bytes.

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace qf::platform {

/// Replaces what was stored for `target`.
std::error_code storeCredential(const std::string& target, const std::string& user, std::string_view secret);

/// Nothing when there is no such credential, and on any failure.
std::optional<std::string> findCredential(const std::string& target);

/// Success means that nothing is stored for `target` now, whether or not something was.
std::error_code removeCredential(const std::string& target);

}  // namespace qf::platform
