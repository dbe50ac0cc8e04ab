#pragma once

#include <cstdint>
#include <memory>

#include "core/threading/request.h"
#include "quendal/messaging.h"

namespace qf {

/// A handler written in C++: it presents the plain function table and ignores whatever is not overridden. Operations
/// run one at a time on the processor's thread, and their arguments are borrowed for the call.
class Handler : public QFMessaging_Handler {
public:
    Handler();
    Handler(const Handler&) = delete;
    Handler& operator=(const Handler&) = delete;
    /// The ninth operation, release.
    virtual ~Handler() = default;

    /// The processor outlives its handler.
    virtual void init(Processor& /*processor*/) {}
    virtual void external(Selector* /*selector*/, Data* /*data*/) {}
    /// To answer later, keep a `WorkerRequest`.
    virtual void request(Request& /*request*/, int32_t /*priority*/, Selector* /*selector*/, Data* /*data*/) {}
    virtual void response(Request& /*request*/, RequestStatus /*status*/, Selector* /*selector*/, Data* /*data*/) {}
    virtual void priorityChanged(Request& /*request*/, int32_t /*priority*/) {}
    virtual void pulse() {}
    /// Gives whether it wants another idle call.
    virtual bool idle() { return false; }
    virtual void terminate() {}
};

struct ReleaseHandler {
    ReleaseHandler() = default;
    template <class Derived>
    ReleaseHandler(std::default_delete<Derived>) {}

    void operator()(QFMessaging_Handler* handler) const { handler->operations->release(handler); }
};

/// Owns a handler of either language. `std::make_unique<SomeHandler>()` converts to it.
using OwnedHandler = std::unique_ptr<QFMessaging_Handler, ReleaseHandler>;

}  // namespace qf
