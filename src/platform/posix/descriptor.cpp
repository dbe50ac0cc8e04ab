/*
 * Closing an empty descriptor succeeds; otherwise the system's close decides the result.
 */
#include "platform/descriptor.h"

#include <unistd.h>

#include "platform/posix/system_call.h"

namespace qf::platform {

std::error_code Descriptor::close() {
    if (!*this || ::close(leak()) == 0) return {};
    return lastError();
}

}  // namespace qf::platform
