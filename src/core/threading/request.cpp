#include "core/threading/request.h"

#include <utility>

#include "core/threading/message.h"
#include "core/threading/processor.h"

using namespace qf;

QFMessaging_Request::QFMessaging_Request(Link link, Selector* selector, Placement firstResponse)
    : selector_(selector),
      clientPriority_(link.priority),
      workerPriority_(link.priority),
      nextResponse_(firstResponse),
      link_(std::move(link)) {
    retain();  // The worker's side; the first reference is the client's.
}

ClientRequest Request::send(RequestClient client, Processor* worker, Selector* selector, Ref<Data> data,
                            const RequestOptions& options) {
    if (!worker || !(client.processor || client.callback)) return nullptr;

    auto request = ClientRequest::adopt(
        new Request({std::move(client), strongRef(worker), options.priority}, selector, options.firstResponse));
    Message message{.kind = MessageKind::request,
                    .selector = selector,
                    .data = std::move(data),
                    .work = WorkerRequest::adopt(request.get())};
    if (worker->enqueue(message, options.placement)) return request;

    // The client learns of the refusal from the result, and must not get an orphaned response as well.
    request->complete();
    return nullptr;
}

void Request::cancel() {
    clientPriority_.store(kCancelledPriority, std::memory_order_relaxed);
    const auto link = complete();
    if (link && link->worker && !link->workerWillReadPriority && link->priority != kCancelledPriority) {
        announcePriority(*link->worker);
    }
}

void Request::setPriority(int32_t priority) {
    const int32_t current = clientPriority_.load(std::memory_order_relaxed);
    if (current == priority || current == kCancelledPriority) return;
    if (priority == kCancelledPriority) return cancel();
    clientPriority_.store(priority, std::memory_order_relaxed);

    WeakProcessor workerToTell;
    if (const std::lock_guard lock(mutex_); link_) {
        link_->priority = priority;
        if (!std::exchange(link_->workerWillReadPriority, true)) workerToTell = WeakProcessor(link_->worker.get());
    }
    if (workerToTell) announcePriority(*workerToTell);
}

bool Request::admitResponse(RequestStatus status) {
    if (clientPriority_.load(std::memory_order_relaxed) == kCancelledPriority) return false;
    if (status != RequestStatus::partial) clientPriority_.store(kCancelledPriority, std::memory_order_relaxed);
    return true;
}

bool Request::respond(RequestStatus status, Selector* selector, Ref<Data> data) {
    if (workerPriority() == kCancelledPriority) return false;
    const Placement placement = nextResponse_.exchange(Placement::back, std::memory_order_relaxed);

    if (status == RequestStatus::partial) {
        const auto client = currentClient();
        return client && deliver(*client, placement, status, selector, std::move(data));
    }
    const auto link = complete();
    if (!link) return false;
    workerPriority_.store(kCancelledPriority, std::memory_order_relaxed);
    return deliver(link->client, placement, status, selector, std::move(data));
}

bool Request::refreshWorkerPriority() {
    if (workerPriority() == kCancelledPriority) return false;

    int32_t newest = kCancelledPriority;
    if (const std::lock_guard lock(mutex_); link_) {
        newest = link_->priority;
        link_->workerWillReadPriority = false;
    }
    return workerPriority_.exchange(newest, std::memory_order_relaxed) != newest;
}

std::optional<Request::Link> Request::complete() {
    const std::lock_guard lock(mutex_);
    return std::exchange(link_, std::nullopt);
}

std::optional<RequestClient> Request::currentClient() {
    const std::lock_guard lock(mutex_);
    return link_ ? std::optional(link_->client) : std::nullopt;
}

bool Request::deliver(const RequestClient& client, Placement placement, RequestStatus status, Selector* selector,
                      Ref<Data> data) {
    if (!client.processor) {
        client.callback(client.context, this, static_cast<QFMessaging_RequestStatus>(status), selector, data.get());
        return true;
    }
    Message message{.kind = MessageKind::response,
                    .status = status,
                    .selector = selector,
                    .data = std::move(data),
                    .about = Ref(this)};
    return client.processor->enqueue(message, placement);
}

void Request::announcePriority(Processor& worker) {
    Message message{.kind = MessageKind::priorityChange, .about = Ref(this)};
    worker.enqueue(message, Placement::front);
}

void Request::closeWorkerSide() {
    workerPriority_.store(kCancelledPriority, std::memory_order_relaxed);
    if (const auto link = complete()) deliver(link->client, Placement::back, RequestStatus::orphaned, nullptr, nullptr);
}

// A handler may retain a side again after it has closed, for as long as the message that it handles holds the request.

void ClientReference::retain(Request* request) {
    if (request->clientCount_.fetch_add(1, std::memory_order_relaxed) == 0) request->retain();
}

void ClientReference::release(Request* request) {
    if (request->clientCount_.fetch_sub(1, std::memory_order_acq_rel) == 1) adoptRef(request)->cancel();
}

void WorkerReference::retain(Request* request) {
    if (request->workerCount_.fetch_add(1, std::memory_order_relaxed) == 0) request->retain();
}

void WorkerReference::release(Request* request) {
    if (request->workerCount_.fetch_sub(1, std::memory_order_acq_rel) == 1) adoptRef(request)->closeWorkerSide();
}
