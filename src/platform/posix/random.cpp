/*
 * Fills a span from the kernel's random source, however many calls that takes.
 */
#include "platform/random.h"

#include <sys/random.h>

#include "platform/posix/system_call.h"

namespace qf::platform {

std::error_code randomBytes(std::span<uint8_t> out) {
    while (!out.empty()) {
        const ssize_t count = retryInterrupted([&] { return getrandom(out.data(), out.size(), 0); });
        if (count < 0) return lastError();
        // A call may give less than asked: 256 of 300 bytes leave 44.
        out = out.subspan(static_cast<size_t>(count));
    }
    return {};
}

}  // namespace qf::platform
