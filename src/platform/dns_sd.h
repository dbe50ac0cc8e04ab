// The system's DNS-SD service. One thread at a time uses a service and its requests.

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qf::platform::dnssd {

/// 0, or an error of the published DNS-SD interface.
using Error = int32_t;
constexpr Error kDNSServiceErr_NameConflict = -65548;
constexpr Error kDNSServiceErr_ServiceNotRunning = -65563;
/// Our own, without asking the service: a name, type or domain is no proper text, or a TXT value is over 255 bytes.
constexpr Error kInvalidArgument = 1;

constexpr uint32_t kDNSServiceFlagsMoreComing = 0x1;
constexpr uint32_t kDNSServiceFlagsAdd = 0x2;

/// Each kind of request fills the fields that it knows. A reply with an error has no others.
struct Reply {
    Error error = 0;
    uint32_t flags = 0;
    std::string name, type, domain;

    std::string host;
    uint16_t port = 0;
    /// As on the wire.
    std::string txt;
};

/// A registration, browse or resolve, which lasts until it is destroyed.
class Request {
public:
    virtual ~Request() = default;

    /// Not 0, and unique among live requests.
    virtual uint64_t id() const = 0;
    /// Readable while `takeReplies` has work.
    virtual int descriptor() const = 0;
    /// Appends what has arrived. Call it once each time the descriptor is readable.
    virtual Error takeReplies(std::vector<Reply>& replies) = 0;
    /// For a registration.
    virtual Error updateTxt(const std::string& record) = 0;
};

struct Opened {
    Error error = 0;
    std::unique_ptr<Request> request;
};

/// An empty name or domain leaves the choice to the service.
struct Registration {
    std::string name, type, domain;
    uint16_t port = 0;
    std::string txtRecord;
    bool autoRename = true;
};

class Service {
public:
    virtual ~Service() = default;

    /// Makes the wire form. The first entry that does not fit decides the error.
    virtual Error buildTxtRecord(const std::map<std::string, std::string>& entries, std::string& record) = 0;

    virtual Opened publish(const Registration& registration) = 0;
    virtual Opened browse(const std::string& type, const std::string& domain) = 0;
    virtual Opened resolve(const std::string& name, const std::string& type, const std::string& domain) = 0;
};

/// Binds the system's client library. Without it, every call gives `kDNSServiceErr_ServiceNotRunning`.
std::unique_ptr<Service> systemService();

}  // namespace qf::platform::dnssd
