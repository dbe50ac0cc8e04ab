#pragma once

#include "rtmfp/core/adapters.h"

namespace qf::rtmfp {

/// Metadata is plain text, which ends at its first zero byte.
class SimpleMetadataAdapter : public IMetadataAdapter {
public:
    std::optional<Data> encodeMetadata(std::string_view text) override;
    std::optional<std::string> decodeMetadata(Bytes bytes) override;
    std::optional<uint32_t> parseGroupMetadata(std::string_view text) override;
    std::optional<std::string> formatGroupMetadata(uint32_t number) override;
};

}  // namespace qf::rtmfp
