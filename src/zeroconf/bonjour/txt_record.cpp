#include "zeroconf/bonjour/txt_record.h"

#include "base/byte_reader.h"

namespace qf::zeroconf::bonjour {

std::optional<TxtMap> parseTxtRecord(Bytes record) {
    constexpr size_t kLongestRecord = 1024;
    if (record.size() > kLongestRecord) return std::nullopt;

    TxtMap entries;
    ByteReader in(record);
    while (const auto length = in.byte()) {
        const auto bytes = in.take(*length);
        if (!bytes) break;
        const std::string_view entry = asText(*bytes);
        const std::string_view key = entry.substr(0, entry.find('='));
        if (!key.empty()) entries.emplace(key, key.size() < entry.size() ? entry.substr(key.size() + 1) : "");
    }
    return entries;
}

}  // namespace qf::zeroconf::bonjour
