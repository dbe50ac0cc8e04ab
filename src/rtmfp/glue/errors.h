// The failures that Lua is told of. One code can stand for several texts.

#pragma once

#include <string_view>

namespace qf::rtmfp {

struct Failure {
    int code;
    std::string_view message;
};

constexpr Failure kNoPayload{0, "The incoming message contained no data."};
constexpr Failure kClosedByLibrary{1, "Send Flow has closed"};
constexpr Failure kClosedByUser{2, "Send Flow has closed"};
constexpr Failure kFlowNotOpen{2, "The Flow is not open."};
constexpr Failure kFlowFailedToOpen{3, "Flow failed to open."};
constexpr Failure kNoIncomingFlow{3, "Cannot open a return Flow because no incoming Flow has a matching Flow Guid"};
constexpr Failure kCannotCreateFlow{3, "Unable to create new flow"};
constexpr Failure kJsonTooLong{4, "The request's JSON payload exceeds the maximum size limit of 64k"};
constexpr Failure kInstanceNotOpen{6, "The underlying RTMFP Instance is not open."};
constexpr Failure kInstanceEnded{6, "The RTMFP instance has ended"};
constexpr Failure kAbandoned{7, "The message was abandoned before being completely delivered."};
constexpr Failure kNoSendFlow{8, "No Send Flow found for the given Flow GUID"};

// The offending text follows these.
constexpr Failure kBadLengthField{5, "Unable to parse an incoming RTMFP message's JSON byte field: "};
constexpr Failure kNoGuid{5, "Unable to extract a guid from the RTMFP message's \"_qfrtmfp_guid\" field: "};

}  // namespace qf::rtmfp
