#pragma once

#include <cerrno>
#include <system_error>

namespace qf::platform {

/// The error of the system call that has just failed on this thread.
inline std::error_code lastError() {
    return {errno, std::generic_category()};
}

/// The outcome of a system call that gives -1 when it fails.
inline std::error_code errorOf(long result) {
    return result == -1 ? lastError() : std::error_code();
}

/// Repeats a system call for as long as a signal interrupts it.
template <class Call>
auto retryInterrupted(Call&& call) {
    for (;;) {
        const auto result = call();
        if (result != -1 || errno != EINTR) return result;
    }
}

}  // namespace qf::platform
