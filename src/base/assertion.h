#pragma once

namespace qf {

/// Reports a broken invariant on standard output and ends the process.
[[noreturn]] void failedAssertion(const char* file, unsigned line, const char* expression);

}  // namespace qf
