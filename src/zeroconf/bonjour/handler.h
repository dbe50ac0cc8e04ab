#pragma once

#include <functional>
#include <set>

#include "zeroconf/bonjour/bonjour.h"
#include "zeroconf/common/active_object.h"

namespace qf::zeroconf::bonjour {

using Notification = std::function<void(Delegate&)>;

/// The half of every implementation that keeps the delegates and tells them of events.
class QFBonjourHandlerImp : public QFBonjour, public common::QFActiveObject {
public:
    QFBonjourHandlerImp() : QFActiveObject("zeroconf") {}
    ~QFBonjourHandlerImp() override { finishJobs(); }

    Future addDelegate(std::shared_ptr<Delegate> delegate) override;
    Future removeDelegate(std::shared_ptr<Delegate> delegate) override;
    Future removeAllDelegates() override;

    /// From any thread. Delegates hear of events in the order in which they were posted.
    void postDelegateNotification(Notification notification);

protected:
    /// On the object's own thread. Drops the delegates that have expired.
    void notifyDelegates(const Notification& notification);

    /// Runs `operation` on the object's own thread.
    Future perform(std::function<ResultValue()> operation);

private:
    std::set<std::weak_ptr<Delegate>, std::owner_less<>> delegates_;
};

/// Fulfils the promise with what `operation` gives, or with `outOfMemory`.
void fulfil(std::promise<ResultValue>& promise, const std::function<ResultValue()>& operation);

}  // namespace qf::zeroconf::bonjour
