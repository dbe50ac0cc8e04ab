// The service-discovery interface.

#pragma once

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>

#include "zeroconf/common/any.h"

namespace qf::zeroconf::bonjour {

using TxtMap = std::map<std::string, std::string>;

/// A service to publish, or, with just a type and a domain, a kind of service to browse for.
struct QFBonjourService {
    /// Empty leaves the choice to the system.
    std::string name;
    std::string type;
    uint16_t port = 0;
    TxtMap txt;
    bool autoRename = true;
    /// Empty means the default domains.
    std::string domain;
};

/// Lua sees these numbers.
enum class ResultCode : int32_t {
    success = 0,
    notStarted = 1,
    startOrStopFailed = 2,
    invalidArgument = 3,
    outOfMemory = 4,
    nameConflict = 6,
    serviceError = 7,
};

/// Every operation returns at once, from any thread; failures are result codes.
class QFBonjour {
public:
    struct ResultValue {
        ResultCode code = ResultCode::success;
        /// The system's error, sign-extended, for `serviceError`.
        uint64_t platform_code = 0;
        /// The id, a `long long`, of a new publication, browse or resolve. An id may come back once it is free.
        vexor::any value;
    };
    using Future = std::future<ResultValue>;

    /// Hears of events one at a time, on the implementation's thread.
    class Delegate {
    public:
        virtual void QFBonjourWillStart() = 0;
        virtual void QFBonjourDidStart() = 0;
        virtual void QFBonjourDidNotStart(const ResultValue& result) = 0;
        virtual void QFBonjourWillStop() = 0;
        virtual void QFBonjourDidStop() = 0;
        virtual void QFBonjourDidNotStop(const ResultValue& result) = 0;
        virtual void QFBonjourDidPublishService(uint64_t serviceId, const std::string& fullName) = 0;
        virtual void QFBonjourDidStopPublishService(uint64_t serviceId, const ResultValue& result) = 0;
        virtual void QFBonjourBrowserDidAddService(uint64_t browserRequestId, const std::string& name,
                                                   const std::string& type, const std::string& domain, bool more) = 0;
        virtual void QFBonjourBrowserDidRemoveService(uint64_t browserRequestId, const std::string& name,
                                                      const std::string& type, const std::string& domain,
                                                      bool more) = 0;
        virtual void QFBonjourDidResolveService(uint64_t resolveRequestId, const std::string& ip, bool isIPv6,
                                                uint16_t port, const TxtMap& txt) = 0;
        virtual ~Delegate() = default;
    };

    virtual ~QFBonjour() = default;

    /// Holds the delegate weakly, and once however often it is added.
    virtual Future addDelegate(std::shared_ptr<Delegate> delegate) = 0;
    virtual Future removeDelegate(std::shared_ptr<Delegate> delegate) = 0;
    virtual Future removeAllDelegates() = 0;

    virtual Future start() = 0;
    /// Ends every publication, browse and resolve, with no event for any of them.
    virtual Future stop() = 0;

    virtual Future publishService(QFBonjourService service) = 0;
    virtual Future updatePublishedService(uint64_t serviceId, TxtMap txt) = 0;
    virtual Future stopPublishService(uint64_t serviceId) = 0;
    virtual Future browseForServices(QFBonjourService service) = 0;
    virtual Future stopBrowseForServices(uint64_t browseRequestId) = 0;
    virtual Future resolveService(std::string name, std::string type, std::string domain) = 0;
    virtual Future stopResolveService(uint64_t resolveRequestId) = 0;
};

using ResultValue = QFBonjour::ResultValue;
using Delegate = QFBonjour::Delegate;

}  // namespace qf::zeroconf::bonjour
