#pragma once

#include "platform/dns_sd.h"
#include "zeroconf/bonjour/handler.h"

namespace qf::zeroconf::bonjour {

enum class RequestKind { publish, browse, resolve };

/// The publications, browses and resolves that are open at the system's service. Their replies become events of
/// `handler`. Only the responder's thread touches it, and destroying it ends them all.
class OpenRequests {
public:
    struct Entry {
        RequestKind kind;
        std::unique_ptr<platform::dnssd::Request> request;
    };

    OpenRequests(platform::dnssd::Service& service, QFBonjourHandlerImp& handler)
        : service_(service), handler_(handler) {}

    ResultValue publish(const QFBonjourService& service);
    ResultValue update(uint64_t id, const TxtMap& txt);
    ResultValue browse(const std::string& type, const std::string& domain);
    ResultValue resolve(const std::string& name, const std::string& type, const std::string& domain);
    ResultValue close(RequestKind kind, uint64_t id);

    const std::map<uint64_t, Entry>& byId() const { return entries_; }

    /// For a request whose descriptor is readable; it may close that request, but no other. False when the connection
    /// to the service is broken.
    bool processReplies(uint64_t id);

private:
    platform::dnssd::Request* find(RequestKind kind, uint64_t id) const;
    ResultValue enter(RequestKind kind, platform::dnssd::Opened opened);

    void registerReply(uint64_t id, const platform::dnssd::Reply& reply);
    void browseReply(uint64_t id, const platform::dnssd::Reply& reply);
    void resolveReply(uint64_t id, const platform::dnssd::Reply& reply);

    platform::dnssd::Service& service_;
    QFBonjourHandlerImp& handler_;
    std::map<uint64_t, Entry> entries_;
};

}  // namespace qf::zeroconf::bonjour
