// Processors by id. The registry and the handler factories live on the processor-factory queue, for which every
// function here waits: call none from a factory.

#pragma once

#include <string_view>

#include "core/threading/processor.h"

namespace qf {

/// The running processor of this id, or a new one. Empty when no factory knows the id.
StrongProcessor processorForId(std::string_view id);

/// Queues the message at every registered processor.
void broadcastExternalMessage(Selector* selector, const Ref<Data>& data, Placement placement = Placement::back);

/// For a processor that has terminated. Does nothing when a successor has taken the id.
void unregisterProcessor(Selector* id, const Processor* processor);

}  // namespace qf
