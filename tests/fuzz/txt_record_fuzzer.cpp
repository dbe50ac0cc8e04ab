/*
 * Parses any bytes as a TXT record and aborts if an accepted entry has an empty key, a key with
 * '=' in it, or more than 255 bytes in key and value together.
 */
#include <cstdlib>

#include "zeroconf/bonjour/txt_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
    const auto entries = qf::zeroconf::bonjour::parseTxtRecord({bytes, length});
    if (!entries) return 0;
    for (const auto& [key, value] : *entries) {
        if (key.empty() || key.find('=') != std::string::npos || key.size() + value.size() > 255) std::abort();
    }
    return 0;
}
