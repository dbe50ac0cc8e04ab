#pragma once

#include "core/lua/binding/call.h"
#include "core/threading/references.h"
#include "rtmfp/glue/flow_message.h"

namespace qf::rtmfp {

/// Tells a universe's one handler of what nobody asked for. Used from any thread; the calls run on the universe's own,
/// and their errors are ignored.
class CompletionHandler {
public:
    /// Keeps the function at `index` as the handler of this universe. Raises when it has one already.
    static void install(lua_State* L, int index);

    explicit CompletionHandler(WeakProcessor processor) : processor_(std::move(processor)) {}

    void deliverIncoming(const QFRtmfpFlowMessage& message, std::string peerAddress, std::string flowGuid) const;
    void deliverFlowException(std::string flowGuid) const;

private:
    WeakProcessor processor_;
};

}  // namespace qf::rtmfp
