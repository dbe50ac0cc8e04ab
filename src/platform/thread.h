#pragma once

#include <functional>
#include <string_view>
#include <system_error>

namespace qf::platform {

/// Runs `body` on a new thread with an 8 MB stack. Nobody joins the thread: it ends when `body` returns.
/// Debuggers show the end of `name`.
std::error_code startThread(std::string_view name, std::function<void()> body);

}  // namespace qf::platform
