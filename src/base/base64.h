// Base64 with the standard alphabet of RFC 4648, padded and without line breaks.

#pragma once

#include <optional>

#include "base/bytes.h"

namespace qf {

std::string toBase64(Bytes bytes);

/// Nothing unless the length is a multiple of 4. A character outside the alphabet reads as "A" does.
std::optional<std::string> fromBase64(std::string_view text);

}  // namespace qf
