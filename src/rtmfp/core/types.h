// The engine's small vocabulary.

#pragma once

#include "rtmfp/util/list.h"
#include "rtmfp/util/timer.h"

namespace qf::rtmfp {

class Instance;
class RecvFlow;
class SendFlow;
class Session;
class WriteReceipt;

/// The receiver's number for a session.
using SessionID = Node;
/// Addresses the startup handler.
constexpr SessionID kNoSessionID = 0;

/// The instance's number for one of its sockets.
using InterfaceID = Node;
constexpr InterfaceID kEveryInterface = UINT32_MAX;
/// The platform adapter's number for the same.
using PlatformInterfaceID = uint32_t;

/// 0 to 7; higher levels are served first.
using Priority = unsigned;
constexpr Priority kPriorityCount = 8;
/// The level of acknowledgements and out-of-session chunks.
constexpr Priority kControlPriority = 3;
/// Data from this level up is marked time critical.
constexpr Priority kTimeCriticalPriority = 4;

/// What came of a chance to send one packet.
enum class SendResult { nothingSent, sent, sentAndHasMore };

enum class CloseReason { local, closeRequestReceived, abort, closeAckReceived, immediate };

struct SessionLimits {
    /// How long data or a ping may go unanswered before the session is closed.
    Duration noProgressLimit = 120'000;
    /// How long a session stays open without flows.
    Duration noFlowsLimit = 300'000;
    /// How long a Close Request is repeated.
    Duration closeLinger = 90'000;
    Duration keepaliveInterval = 3'600'000;
};

}  // namespace qf::rtmfp
