#pragma once

#include <functional>
#include <list>
#include <string_view>

#include "base/ref.h"

namespace qf {

/// "unreachable", "wwan" or "wifi". It is the machine's status, not a host's, and a wired network is "wifi".
using QFReachabilityStatus = std::string_view;

QFReachabilityStatus QFReachability_currentStatus();

/// Reports the status once when it is made, and then each change that a poll finds, for as long as it lives. The first
/// broker starts the processor "QFReachability", which polls until the process ends.
class QFReachabilityBroker : public RefCounted<QFReachabilityBroker> {
public:
    /// Runs on the polling thread under a lock: it must neither block nor make or release a broker.
    using Report = std::function<void(QFReachabilityStatus)>;

    explicit QFReachabilityBroker(Report report);
    ~QFReachabilityBroker();

    void update(QFReachabilityStatus status);

private:
    const Report report_;
    QFReachabilityStatus lastStatus_;
    std::list<QFReachabilityBroker*>::iterator entry_;
};

}  // namespace qf
