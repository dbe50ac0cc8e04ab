#include "rtmfp/core/user_data.h"

namespace qf::rtmfp {
namespace {

bool parseNumbers(ByteReader& in, UserData& data) {
    const auto flowID = parseVLU64(in);
    const auto sequenceNumber = parseVLU64(in);
    const auto offset = parseVLU64(in);
    if (!flowID || !sequenceNumber || !offset || *offset > *sequenceNumber) return false;
    data.flowID = *flowID;
    data.sequenceNumber = *sequenceNumber;
    data.forwardSequenceNumber = *sequenceNumber - *offset;
    return true;
}

bool continueNumbers(const std::optional<UserData>& previous, UserData& data) {
    if (!previous || previous->sequenceNumber == UINT64_MAX) return false;
    data.flowID = previous->flowID;
    data.sequenceNumber = previous->sequenceNumber + 1;
    data.forwardSequenceNumber = previous->forwardSequenceNumber;
    return true;
}

bool parseOption(ByteReader option, UserData& data) {
    const auto type = parseVLU64(option);
    if (!type) return false;
    if (*type == flow_option::kMetadata) {
        data.metadata = option.rest();
    } else if (*type == flow_option::kReturnAssociation) {
        data.returnAssociation = parseVLU64(option);
        return data.returnAssociation.has_value();
    } else if (*type < flow_option::kFirstOptional) {
        data.hasUnknownMandatoryOption = true;
    }
    return true;
}

bool parseOptions(ByteReader& in, UserData& data) {
    while (const auto option = parseField(in)) {
        if (option->empty()) return true;
        if (!parseOption(ByteReader(*option), data)) return false;
    }
    return false;
}

}  // namespace

std::optional<UserData> UserData::parse(const Chunk& chunk, const std::optional<UserData>& previous) {
    ByteReader in(chunk.payload);
    const auto flags = in.byte();
    if (!flags) return std::nullopt;

    UserData data{*flags};
    if (!(chunk.type == ChunkType::userData ? parseNumbers(in, data) : continueNumbers(previous, data))) return {};
    if (*flags & data_flag::kOptions && !parseOptions(in, data)) return std::nullopt;
    data.bytes = in.rest();
    return data;
}

}  // namespace qf::rtmfp
