#include "rtmfp/glue/flow_message.h"

#include <charconv>
#include <cstdlib>

namespace qf::rtmfp {
namespace {

constexpr size_t kLengthDigits = 4;
constexpr size_t kHeaderLength = kLengthDigits + 1;
constexpr size_t kLongestJson = 0xffff;
constexpr std::string_view kGuidKey = R"("_qfrtmfp_guid":")";
constexpr size_t kGuidLength = 32;

std::string_view findGuid(std::string_view json) {
    const size_t key = json.find(kGuidKey);
    const std::string_view guid = key == json.npos ? "" : json.substr(key + kGuidKey.size(), kGuidLength);
    return guid.size() == kGuidLength ? guid : "";
}

QFRtmfpFlowMessage withFailure(QFRtmfpFlowMessage message, const Failure& failure, std::string_view detail = {}) {
    message.errorMessage = std::string(failure.message).append(detail);
    message.errorCode = failure.code;
    return message;
}

}  // namespace

std::optional<Data> QFRtmfpFlowMessage::frame(std::string_view json, Bytes payload) {
    if (json.size() > kLongestJson) return std::nullopt;
    char header[kHeaderLength] = {};
    std::to_chars(header, header + kLengthDigits, json.size(), 16);

    Data bytes;
    bytes.reserve(kHeaderLength + json.size() + payload.size());
    for (const Bytes part : {asBytes(header, kHeaderLength), asBytes(json), payload}) appendBytes(bytes, part);
    return bytes;
}

QFRtmfpFlowMessage QFRtmfpFlowMessage::parse(Bytes bytes) {
    const std::string lengthField(upToZero(asText(bytes).substr(0, kLengthDigits)));
    const long jsonLength = std::strtol(lengthField.c_str(), nullptr, 16);

    ByteReader in(bytes);
    const auto json =
        jsonLength > 0 && in.skip(kHeaderLength) ? in.take(static_cast<uint64_t>(jsonLength)) : std::nullopt;
    if (!json) return withFailure({}, kBadLengthField, lengthField);

    QFRtmfpFlowMessage message{upToZero(asText(*json)), in.rest()};
    message.requestGuid = findGuid(message.json);
    if (message.payload.empty()) return withFailure(message, kNoPayload);
    if (message.requestGuid.empty()) return withFailure(message, kNoGuid, message.json);
    return message;
}

}  // namespace qf::rtmfp
