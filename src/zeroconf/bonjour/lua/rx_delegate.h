// Results and events as Lua tables.

#pragma once

#include "core/processor/observable.h"
#include "zeroconf/bonjour/bonjour.h"

namespace qf::zeroconf::bonjour::lua {

/// Throws `vexor::bad_any_cast` for a value that is empty.
qf::lua::Cargo toTransitCargo(const vexor::AnyMap& properties);

/// Ends an operation's observable: with an error, or with the new id if there is one and then "done".
void sendResult(Observable& observable, const ResultValue& result);

/// A delegate that sends each event to `observable` as data, and never ends it.
std::shared_ptr<Delegate> makeRxDelegate(Ref<Observable> observable);

}  // namespace qf::zeroconf::bonjour::lua
