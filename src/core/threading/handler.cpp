/*
 * Lets a C++ Handler stand where a plain table of functions is expected. The constructor installs
 * kOperations, and its entries cast the plain pointer back and call the matching virtual method.
 */
#include "core/threading/handler.h"

namespace qf {
namespace {

Handler& self(QFMessaging_Handler* handler) {
    // The cast holds because only the Handler constructor installs this table.
    return *static_cast<Handler*>(handler);
}

// The release entry deletes through the virtual destructor, so a Handler with this table must come
// from `new` and is gone after that call.
constexpr QFMessaging_HandlerOperations kOperations = {
    .init = [](auto* handler, Processor* processor) { self(handler).init(*processor); },
    .external = [](auto* handler, Selector* selector, Data* data) { self(handler).external(selector, data); },
    .request = [](auto* handler, Request* request, int32_t priority, Selector* selector,
                  Data* data) { self(handler).request(*request, priority, selector, data); },
    .response =
        [](auto* handler, Request* request, QFMessaging_RequestStatus status, Selector* selector, Data* data) {
            // A plain cast, so both status types must use the same numbers.
            self(handler).response(*request, static_cast<RequestStatus>(status), selector, data);
        },
    .priorityChanged = [](auto* handler, Request* request,
                          int32_t priority) { self(handler).priorityChanged(*request, priority); },
    .pulse = [](auto* handler) { self(handler).pulse(); },
    .idle = [](auto* handler, uint8_t* wantsMore) { *wantsMore = self(handler).idle(); },
    .terminate = [](auto* handler) { self(handler).terminate(); },
    .release = [](auto* handler) { delete &self(handler); },
};

}  // namespace

Handler::Handler() : QFMessaging_Handler{&kOperations} {}

}  // namespace qf
