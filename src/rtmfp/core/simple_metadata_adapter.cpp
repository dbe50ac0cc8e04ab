#include "rtmfp/core/simple_metadata_adapter.h"

#include <algorithm>

namespace qf::rtmfp {
namespace {

constexpr std::string_view kGroupPrefix = "com.vexor.rtmfp.group/";

}  // namespace

std::optional<Data> SimpleMetadataAdapter::encodeMetadata(std::string_view text) {
    return toData(asBytes(upToZero(text)));
}

std::optional<std::string> SimpleMetadataAdapter::decodeMetadata(Bytes bytes) {
    return std::string(upToZero(asText(bytes)));
}

std::optional<uint32_t> SimpleMetadataAdapter::parseGroupMetadata(std::string_view text) {
    if (!text.starts_with(kGroupPrefix)) return std::nullopt;
    uint64_t number = 0;
    for (const char digit : text.substr(kGroupPrefix.size())) {
        if (digit < '0' || digit > '9') return std::nullopt;
        number = std::min<uint64_t>(number * 10 + static_cast<uint64_t>(digit - '0'), UINT32_MAX);
    }
    return static_cast<uint32_t>(number);
}

std::optional<std::string> SimpleMetadataAdapter::formatGroupMetadata(uint32_t number) {
    return std::string(kGroupPrefix) + std::to_string(number);
}

}  // namespace qf::rtmfp
