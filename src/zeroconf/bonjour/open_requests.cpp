/*
 * Opens publications, browses and resolves with the DNS-SD service, keeps them in entries_ by id,
 * and turns their replies into delegate events. Opening goes through enter(), which returns the
 * new id or the failure at once. Later replies come in through processReplies(), which picks the
 * treatment by the kind of the entry and posts the events to handler_.
 */
#include "zeroconf/bonjour/open_requests.h"

#include "platform/socket_address.h"
#include "zeroconf/bonjour/txt_record.h"

namespace qf::zeroconf::bonjour {
namespace {

using namespace platform::dnssd;

// Expects a nonzero error; resultOf() deals with zero. Widening to int64_t first keeps the sign,
// so -1 is stored as 18446744073709551615.
ResultValue failureOf(Error error) {
    if (error == kInvalidArgument) return {ResultCode::invalidArgument};
    return {ResultCode::serviceError, static_cast<uint64_t>(int64_t{error})};
}

ResultValue resultOf(Error error) {
    return error == 0 ? ResultValue() : failureOf(error);
}

/// The type and the domain end in dots already.
std::string makeFullName(const Reply& reply) {
    // Name "Desk", type "_http._tcp." and domain "local." give "Desk._http._tcp.local.", with a
    // single dot added after the name.
    return reply.name + "." + reply.type + reply.domain;
}

}  // namespace

ResultValue OpenRequests::publish(const QFBonjourService& service) {
    Registration registration{service.name, service.type, service.domain, service.port, {}, service.autoRename};
    // The TXT record is built first, so a map that cannot be encoded fails before anything is
    // opened.
    if (const Error error = service_.buildTxtRecord(service.txt, registration.txtRecord)) return failureOf(error);
    return enter(RequestKind::publish, service_.publish(registration));
}

ResultValue OpenRequests::update(uint64_t id, const TxtMap& txt) {
    // The id of a browse or a resolve is refused like an unknown one.
    platform::dnssd::Request* request = find(RequestKind::publish, id);
    if (!request) return {ResultCode::invalidArgument};
    std::string record;
    if (const Error error = service_.buildTxtRecord(txt, record)) return failureOf(error);
    return resultOf(request->updateTxt(record));
}

ResultValue OpenRequests::browse(const std::string& type, const std::string& domain) {
    return enter(RequestKind::browse, service_.browse(type, domain));
}

ResultValue OpenRequests::resolve(const std::string& name, const std::string& type, const std::string& domain) {
    return enter(RequestKind::resolve, service_.resolve(name, type, domain));
}

ResultValue OpenRequests::close(RequestKind kind, uint64_t id) {
    if (!find(kind, id)) return {ResultCode::invalidArgument};
    // Erasing the entry also lets go of its request. No event is posted, so the returned result is
    // the only answer.
    entries_.erase(id);
    return {};
}

// Both id and kind must match: if 7 is a browse, looking for publication 7 gives null. The pointer
// holds only until the entry is erased.
platform::dnssd::Request* OpenRequests::find(RequestKind kind, uint64_t id) const {
    const auto found = entries_.find(id);
    return found != entries_.end() && found->second.kind == kind ? found->second.request.get() : nullptr;
}

ResultValue OpenRequests::enter(RequestKind kind, Opened opened) {
    if (!opened.request) return failureOf(opened.error);
    // The id must be read before the request is moved into the entry. It is returned as a long
    // long, the type that readers of the value expect.
    const uint64_t id = opened.request->id();
    entries_.emplace(id, Entry{kind, std::move(opened.request)});
    return {.value = static_cast<long long>(id)};
}

// The id must be open, or at() throws. Replies that arrived before an error are still handled, and
// false then tells the caller that taking them failed.
bool OpenRequests::processReplies(uint64_t id) {
    std::vector<Reply> replies;
    const Error error = entries_.at(id).request->takeReplies(replies);
    for (const Reply& reply : replies) {
        // The entry is looked up again for each reply, because registerReply() may erase it. The
        // remaining replies in the batch then match no kind and are ignored.
        if (find(RequestKind::publish, id)) registerReply(id, reply);
        // A browse or resolve that reports an error may yet succeed, so it stays open.
        if (reply.error != 0) continue;
        if (find(RequestKind::browse, id)) browseReply(id, reply);
        if (find(RequestKind::resolve, id)) resolveReply(id, reply);
    }
    return error == 0;
}

void OpenRequests::registerReply(uint64_t id, const Reply& reply) {
    if (reply.error == 0 && (reply.flags & kDNSServiceFlagsAdd)) {
        handler_.postDelegateNotification(
            [id, name = makeFullName(reply)](Delegate& delegate) { delegate.QFBonjourDidPublishService(id, name); });
        return;
    }
    // An error, or a reply without the add flag, ends the publication. The entry goes before the
    // event is posted, so a delegate that hears of the end finds the id closed.
    entries_.erase(id);
    const ResultValue reason =
        reply.error == kDNSServiceErr_NameConflict ? ResultValue{ResultCode::nameConflict} : resultOf(reply.error);
    handler_.postDelegateNotification([=](Delegate& delegate) { delegate.QFBonjourDidStopPublishService(id, reason); });
}

void OpenRequests::browseReply(uint64_t id, const Reply& reply) {
    const auto event = reply.flags & kDNSServiceFlagsAdd ? &Delegate::QFBonjourBrowserDidAddService
                                                         : &Delegate::QFBonjourBrowserDidRemoveService;
    const bool more = reply.flags & kDNSServiceFlagsMoreComing;
    // The capture copies the whole reply, which belongs to a vector that may be gone when the job
    // runs.
    handler_.postDelegateNotification(
        [=](Delegate& delegate) { (delegate.*event)(id, reply.name, reply.type, reply.domain, more); });
}

void OpenRequests::resolveReply(uint64_t id, const Reply& reply) {
    const auto txt = parseTxtRecord(asBytes(reply.txt));
    // A TXT record that cannot be parsed yields no event, and neither does a host that does not
    // resolve. The request stays open in both cases.
    if (!txt) return;

    std::set<std::string> reported;
    for (const platform::SocketAddress& address : platform::resolveHost(reply.host, reply.port).valueOr({})) {
        const std::string ip = platform::hostText(address);
        if (!reported.insert(ip).second) continue;
        const bool isIPv6 = address.family == platform::AddressFamily::ipv6;
        handler_.postDelegateNotification(
            [=](Delegate& delegate) { delegate.QFBonjourDidResolveService(id, ip, isIPv6, address.port, *txt); });
    }
}

}  // namespace qf::zeroconf::bonjour
