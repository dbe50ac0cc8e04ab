// The exported functions for requests.

#include <utility>

#include "core/threading/request.h"
#include "quendal/messaging.h"

using namespace qf;

Request* QFMessaging_Processor_clientCreateAndEnqueueRequest_v2(Processor* client, Processor* worker, int32_t priority,
                                                                uint8_t atFront, uint8_t firstResponseFirst,
                                                                Selector* selector, Data* data) {
    const RequestOptions options{.priority = priority,
                                 .placement = placementFromFlag(atFront),
                                 .firstResponse = firstResponseFirst ? Placement::front : Placement::back};
    return Request::send({.processor = WeakProcessor(client)}, worker, selector, Ref(data), options).leak();
}

Request* QFMessaging_Processor_clientCreateAndEnqueueRequest(Processor* client, Processor* worker, int32_t priority,
                                                             Selector* selector, Data* data) {
    return QFMessaging_Processor_clientCreateAndEnqueueRequest_v2(client, worker, priority, 0, 0, selector, data);
}

Request* QFMessaging_Processor_externalClientCreateAndEnqueueRequest(QFMessaging_ResponseCallback callback,
                                                                     void* context, Processor* worker, int32_t priority,
                                                                     Selector* selector, Data* data) {
    return Request::send({.callback = callback, .context = context}, worker, selector, Ref(data),
                         {.priority = priority})
        .leak();
}

Selector* QFMessaging_Request_getSelector(Request* request) {
    return request ? request->selector() : nullptr;
}

Request* QFMessaging_Request_clientRetain(Request* request) {
    return ClientRequest(request).leak();
}

void QFMessaging_Request_clientRelease(Request* request) {
    ClientRequest::adopt(request).reset();
}

void QFMessaging_Request_clientReleaseAndClear(Request** slot) {
    if (slot) QFMessaging_Request_clientRelease(std::exchange(*slot, nullptr));
}

void QFMessaging_Request_clientCancel(Request* request) {
    QFMessaging_Request_clientSetPriority(request, kCancelledPriority);
}

void QFMessaging_Request_clientSetPriority(Request* request, int32_t priority) {
    if (request) request->setPriority(priority);
}

void* QFMessaging_Request_clientGetClientInfo(Request* request) {
    return request ? request->clientInfo.load() : nullptr;
}

void QFMessaging_Request_clientSetClientInfo(Request* request, void* info) {
    if (request) request->clientInfo = info;
}

Request* QFMessaging_Request_workerRetain(Request* request) {
    return WorkerRequest(request).leak();
}

void QFMessaging_Request_workerRelease(Request* request) {
    WorkerRequest::adopt(request).reset();
}

void QFMessaging_Request_workerReleaseAndClear(Request** slot) {
    if (slot) QFMessaging_Request_workerRelease(std::exchange(*slot, nullptr));
}

bool QFMessaging_Request_workerEnqueueResponse(Request* request, QFMessaging_RequestStatus status, Selector* selector,
                                               Data* data) {
    return request && request->respond(static_cast<RequestStatus>(status), selector, Ref(data));
}

void* QFMessaging_Request_workerGetWorkerInfo(Request* request) {
    return request ? request->workerInfo.load() : nullptr;
}

void QFMessaging_Request_workerSetWorkerInfo(Request* request, void* info) {
    if (request) request->workerInfo = info;
}
