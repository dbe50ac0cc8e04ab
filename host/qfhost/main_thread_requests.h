#pragma once

#include <hx/base.h>

namespace qfhost {

/// `HxMessageProcessorImp`, on which the toolkit's `HxMessageProcessor` stands: requests from the main universe, which
/// is no processor.
///
///     setResponseHandler(function(ticket, status, selector, values...) end)
///     processor = start(id)
///     request = processor:request(ticket, selector, values...)
///
/// The ticket is an integer of the caller's choice. Closing a request, or its collection, cancels it.
int openMessageProcessorImp_L(lua_State* L);

}  // namespace qfhost
