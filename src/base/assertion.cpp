/*
 * Flushes its message before it aborts, because abort need not write out buffered output.
 */
#include "base/assertion.h"

#include <cstdio>
#include <cstdlib>

namespace qf {

void failedAssertion(const char* file, unsigned line, const char* expression) {
    std::printf("%s:%u: failed assertion \"%s\"\n", file, line, expression);
    std::fflush(stdout);
    std::abort();
}

}  // namespace qf
