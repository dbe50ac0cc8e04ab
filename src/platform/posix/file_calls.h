// The calls on an open file that the bodies of this folder share.

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/descriptor.h"

namespace qf::platform {

/// Never waits, not even for the other end of a pipe. `errno` says why it gave no handle.
Descriptor openFile(const std::string& systemPath, int flags);

/// `kind` is LOCK_SH or LOCK_EX. Only a lock that somebody else holds is a failure: some file systems have no locks.
std::error_code lock(const Descriptor& file, int kind);

std::error_code writeAll(const Descriptor& file, std::span<const uint8_t> bytes);

std::error_code flushToDisk(const Descriptor& file);

inline std::span<const uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace qf::platform
