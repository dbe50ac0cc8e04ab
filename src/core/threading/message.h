#pragma once

#include <cstdint>

#include "core/threading/counters.h"
#include "core/threading/data.h"
#include "core/threading/request.h"
#include "core/threading/selector.h"

namespace qf {

enum class MessageKind : uint8_t { external, request, response, priorityChange, pulse };

/// What waits in a processor's queue.
struct Message {
    MessageKind kind = MessageKind::external;
    Counted<> counted;
    RequestStatus status = RequestStatus::partial;  ///< Of a response.
    Selector* selector = nullptr;
    Ref<Data> data;
    WorkerRequest work;  ///< Of a request message: dropping it unanswered orphans the request.
    Ref<Request> about;  ///< Of a response or a priority change.
};

}  // namespace qf
