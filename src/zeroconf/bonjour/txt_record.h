#pragma once

#include <optional>

#include "base/bytes.h"
#include "zeroconf/bonjour/bonjour.h"

namespace qf::zeroconf::bonjour {

/// The entries of a peer's TXT record, as far as they are whole; of two with one key, the first. Nothing for a record
/// of more than 1024 bytes.
std::optional<TxtMap> parseTxtRecord(Bytes record);

}  // namespace qf::zeroconf::bonjour
