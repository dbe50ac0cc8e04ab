#include "zeroconf/bonjour/system_handler.h"

namespace qf::zeroconf::bonjour {

using SystemHandler = QFBonjourHandlerImpWin32;

SystemHandler& SystemHandler::instance() {
    static auto& handler = *new SystemHandler(platform::dnssd::systemService());
    return handler;
}

QFBonjourHandlerImpWin32::~QFBonjourHandlerImpWin32() {
    post([this] { responder_.stop(); });
    finishJobs();
}

QFBonjour::Future SystemHandler::start() {
    return perform([this] {
        notifyDelegates(&Delegate::QFBonjourWillStart);
        if (responder_.start()) {
            notifyDelegates(&Delegate::QFBonjourDidStart);
            return ResultValue();
        }
        ResultValue failure{ResultCode::startOrStopFailed};
        notifyDelegates([&](Delegate& delegate) { delegate.QFBonjourDidNotStart(failure); });
        return failure;
    });
}

QFBonjour::Future SystemHandler::stop() {
    return perform([this] {
        notifyDelegates(&Delegate::QFBonjourWillStop);
        try {
            responder_.stop();
        } catch (const std::system_error&) {
            ResultValue failure{ResultCode::startOrStopFailed};
            notifyDelegates([&](Delegate& delegate) { delegate.QFBonjourDidNotStop(failure); });
            return failure;
        }
        notifyDelegates(&Delegate::QFBonjourDidStop);
        return ResultValue();
    });
}

// Publishing and browsing refuse bad arguments even when stopped; updating and resolving say "not started" first.

QFBonjour::Future SystemHandler::publishService(QFBonjourService service) {
    if (service.type.empty() || service.port == 0) return refuse();
    return forward([wanted = std::move(service)](OpenRequests& requests) { return requests.publish(wanted); });
}

QFBonjour::Future SystemHandler::browseForServices(QFBonjourService service) {
    if (service.type.empty()) return refuse();
    return forward(
        [wanted = std::move(service)](OpenRequests& requests) { return requests.browse(wanted.type, wanted.domain); });
}

QFBonjour::Future SystemHandler::updatePublishedService(uint64_t serviceId, TxtMap txt) {
    return forward(
        [serviceId, entries = std::move(txt)](OpenRequests& requests) { return requests.update(serviceId, entries); });
}

QFBonjour::Future SystemHandler::resolveService(std::string name, std::string type, std::string domain) {
    return forward([=](OpenRequests& requests) {
        if (name.empty() || type.empty() || domain.empty()) return ResultValue{ResultCode::invalidArgument};
        return requests.resolve(name, type, domain);
    });
}

QFBonjour::Future SystemHandler::stopPublishService(uint64_t serviceId) {
    return close(RequestKind::publish, serviceId);
}

QFBonjour::Future SystemHandler::stopBrowseForServices(uint64_t browseRequestId) {
    return close(RequestKind::browse, browseRequestId);
}

QFBonjour::Future SystemHandler::stopResolveService(uint64_t resolveRequestId) {
    return close(RequestKind::resolve, resolveRequestId);
}

QFBonjour::Future SystemHandler::close(RequestKind kind, uint64_t id) {
    return forward([=](OpenRequests& requests) { return requests.close(kind, id); });
}

QFBonjour::Future SystemHandler::refuse() {
    return perform([] { return ResultValue{ResultCode::invalidArgument}; });
}

QFBonjour::Future SystemHandler::forward(Responder::Operation operation) {
    std::promise<ResultValue> promise;
    Future future = promise.get_future();
    post([this, job = std::move(operation), result = std::move(promise)]() mutable {
        responder_.post(std::move(job), std::move(result));
    });
    return future;
}

}  // namespace qf::zeroconf::bonjour
