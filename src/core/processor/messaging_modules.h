// The Lua face of messaging.

#pragma once

#include "core/threading/request.h"

namespace qf {

/// `QFCurrentThread`: a script's handlers, pulses, idle calls and notifications.
int openCurrentThread_L(lua_State* L);
/// `QFMessagingProcessor`: references to processors.
int openMessagingProcessor_L(lua_State* L);
/// `QFMessagingRequest`: the client's side of requests.
int openMessagingRequest_L(lua_State* L);

/// The processor behind a `QFMessagingProcessor` object; null when that is closed, and for any other value.
Processor* toProcessor(lua_State* L, int index);
/// The same, but any other value raises.
Processor* checkProcessor(lua_State* L, int index);

/// Pushes a `QFMessagingRequest_worker` with a worker reference of its own.
void pushWorkerRequest(lua_State* L, Request& request);

}  // namespace qf
