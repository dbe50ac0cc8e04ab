#pragma once

#include "zeroconf/bonjour/responder.h"

namespace qf::zeroconf::bonjour {

/// Service discovery over the system's DNS-SD service. Operations keep their order by passing through the handler's
/// thread on their way to the responder's.
class QFBonjourHandlerImpWin32 final : public QFBonjourHandlerImp {
public:
    /// The process's handler, made on first use and never destroyed.
    static QFBonjourHandlerImpWin32& instance();

    explicit QFBonjourHandlerImpWin32(std::unique_ptr<platform::dnssd::Service> service)
        : responder_(std::move(service), *this) {}
    ~QFBonjourHandlerImpWin32() override;

    Future start() override;
    Future stop() override;
    Future publishService(QFBonjourService service) override;
    Future updatePublishedService(uint64_t serviceId, TxtMap txt) override;
    Future stopPublishService(uint64_t serviceId) override;
    Future browseForServices(QFBonjourService service) override;
    Future stopBrowseForServices(uint64_t browseRequestId) override;
    Future resolveService(std::string name, std::string type, std::string domain) override;
    Future stopResolveService(uint64_t resolveRequestId) override;

private:
    Future forward(Responder::Operation operation);
    Future close(RequestKind kind, uint64_t id);
    Future refuse();

    Responder responder_;
};

}  // namespace qf::zeroconf::bonjour
