#pragma once

#include "rtmfp/glue/errors.h"
#include "rtmfp/util/data.h"

namespace qf::rtmfp {

/// A message on a flow: five bytes with the JSON's length in left-aligned hexadecimal, the JSON, then the payload.
struct QFRtmfpFlowMessage {
    /// Nothing for a JSON of more than 65535 bytes.
    static std::optional<Data> frame(std::string_view json, Bytes payload);
    /// The result points into `bytes`.
    static QFRtmfpFlowMessage parse(Bytes bytes);

    bool isValid() const { return errorMessage.empty(); }

    std::string_view json;
    Bytes payload;
    /// The 32 characters after the JSON's GUID key, or none. An invalid message can still name its request.
    std::string_view requestGuid;
    std::string errorMessage;
    int errorCode = 0;
};

}  // namespace qf::rtmfp
