#include "rtmfp/group/stream_messages.h"

#include <algorithm>

#include "rtmfp/group/messages.h"

namespace qf::rtmfp {
namespace {

enum DescriptorOption : uint64_t {
    kMetadata,
    kStreamID,
    kPush,
    kGiveUpWindow,
    kIdleLimit,
    kHaveMapInterval,
    kHaveMapToAll,
    kOption7,
};

constexpr uint32_t kPushFanOut = 4;
constexpr Duration kShortestGiveUpWindow = 40;
constexpr Duration kLongestIdleLimit = 450'000;

bool readNumber(Bytes value, uint32_t& field) {
    ByteReader in(value);
    const auto number = parseVLU32(in);
    if (number) field = *number;
    return number.has_value();
}

}  // namespace

std::optional<StreamDescriptor> StreamDescriptor::parse(Bytes message, IMetadataAdapter& adapter) {
    ByteReader in(message);
    if (readMessageType<MulticastMessage>(in) != MulticastMessage::descriptor) return std::nullopt;

    StreamDescriptor result;
    bool hasID = false;
    const auto end = readOptions(in, [&](uint64_t type, Bytes value) {
        switch (type) {
            case kMetadata: result.metadata = adapter.decodeMetadata(value); return result.metadata.has_value();
            case kStreamID: result.streamID = toData(value); return !std::exchange(hasID, true);
            case kPush: result.pushFanOut = kPushFanOut; return true;
            case kGiveUpWindow: return readNumber(value, result.giveUpWindow);
            case kIdleLimit: return readNumber(value, result.idleLimit);
            case kHaveMapInterval: return readNumber(value, result.haveMapInterval);
            case kHaveMapToAll: result.haveMapToAll = true; return true;
            case kOption7: return readNumber(value, result.option7);
            default: return true;
        }
    });
    if (end == OptionListEnd::malformed || !hasID) return std::nullopt;

    result.giveUpWindow = std::max(result.giveUpWindow, kShortestGiveUpWindow);
    result.idleLimit = std::min(result.idleLimit, kLongestIdleLimit);
    return result;
}

void StreamDescriptor::buildDescriptor(Data& out) const {
    appendOption(out, kStreamID, streamID);
    if (pushFanOut != 0) appendOption(out, kPush, {});
    if (haveMapToAll) appendOption(out, kHaveMapToAll, {});
    appendOption(out, kGiveUpWindow, EncodedVLU(giveUpWindow).bytes());
    appendOption(out, kIdleLimit, EncodedVLU(idleLimit).bytes());
    appendOption(out, kHaveMapInterval, EncodedVLU(haveMapInterval).bytes());
    appendOption(out, kOption7, EncodedVLU(option7).bytes());
}

std::optional<FragmentMessage> FragmentMessage::parse(Bytes message) {
    ByteReader in(message);
    const auto flags = in.byte();
    const auto sequenceNumber = parseVLU64(in);
    if (!flags || !sequenceNumber) return std::nullopt;
    const auto following = *flags & fragment_flag::kCountPresent ? parseVLU32(in) : std::optional<uint32_t>(0);
    if (!following) return std::nullopt;
    return FragmentMessage{*flags, *sequenceNumber, *following, in.rest()};
}

Data FragmentMessage::encode() const {
    Data out{static_cast<uint8_t>(following > 0 ? flags | fragment_flag::kCountPresent : flags)};
    appendVLU(out, sequenceNumber);
    if (out.front() & fragment_flag::kCountPresent) appendVLU(out, following);
    appendBytes(out, bytes);
    return out;
}

}  // namespace qf::rtmfp
