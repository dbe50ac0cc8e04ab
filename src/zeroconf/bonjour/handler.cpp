/*
 * Runs delegate changes and event deliveries as jobs on the object's own thread, so delegates_
 * needs no lock. A caller gets a future that fulfil() completes once the job has run.
 */
#include "zeroconf/bonjour/handler.h"

namespace qf::zeroconf::bonjour {

// Only std::bad_alloc becomes a result here, so an operation has to report its other failures in
// the ResultValue it returns.
void fulfil(std::promise<ResultValue>& promise, const std::function<ResultValue()>& operation) {
    try {
        promise.set_value(operation());
    } catch (const std::bad_alloc&) {
        promise.set_value({ResultCode::outOfMemory});
    }
}

QFBonjour::Future QFBonjourHandlerImp::perform(std::function<ResultValue()> operation) {
    std::promise<ResultValue> promise;
    // The future must be taken before the promise moves into the job. Waiting for it on this
    // object's own thread would block the very job that fulfils it.
    Future future = promise.get_future();
    post([result = std::move(promise), job = std::move(operation)]() mutable { fulfil(result, job); });
    return future;
}

QFBonjour::Future QFBonjourHandlerImp::addDelegate(std::shared_ptr<Delegate> delegate) {
    return perform([this, weak = std::weak_ptr(delegate)] {
        // Ordering by owner finds a delegate even after it has expired.
        delegates_.insert(weak);
        return ResultValue();
    });
}

QFBonjour::Future QFBonjourHandlerImp::removeDelegate(std::shared_ptr<Delegate> delegate) {
    return perform([this, weak = std::weak_ptr(delegate)] {
        delegates_.erase(weak);
        return ResultValue();
    });
}

QFBonjour::Future QFBonjourHandlerImp::removeAllDelegates() {
    return perform([this] {
        delegates_.clear();
        return ResultValue();
    });
}

void QFBonjourHandlerImp::postDelegateNotification(Notification notification) {
    post([this, event = std::move(notification)] { notifyDelegates(event); });
}

void QFBonjourHandlerImp::notifyDelegates(const Notification& notification) {
    // A delegate that adds or removes one only posts a job, so the set holds still during the walk.
    std::erase_if(delegates_, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : delegates_) {
        // lock() keeps the delegate alive throughout the call.
        if (const auto delegate = weak.lock()) notification(*delegate);
    }
}

}  // namespace qf::zeroconf::bonjour
