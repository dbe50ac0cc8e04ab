/*
 * Publishes, browses and resolves network services through the system's DNS-SD library.
 * SystemService checks the texts and gives SystemRequest::open a lambda that starts the library's
 * call, with the request itself as the context of the callbacks. Those run inside takeReplies,
 * when the library processes its socket, and queue into replies_, which takeReplies then hands to
 * its caller. The request must stay at one address while its reference lives, and its destructor
 * gives the reference back.
 */
#include "platform/dns_sd.h"

#include <arpa/inet.h>
#include <glib.h>

#include <optional>
#include <utility>

#include "platform/posix/dns_sd_library.h"

namespace qf::platform::dnssd {
namespace {

constexpr uint32_t kNoFlags = 0;
constexpr uint32_t kAnyInterface = 0;

// Null asks the library for its default, such as this machine's name or the default domains. The
// pointer borrows from `text` and must not outlive it.
const char* nullWhenEmpty(const std::string& text) {
    return text.empty() ? nullptr : text.c_str();
}

// The mask drops the lowest bit and the plane, so the last two code points of each plane match:
// 0x1FFFE and 0x1FFFF both give 0xFFFE.
constexpr bool isNoncharacter(char32_t c) {
    return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

/// A text that is not UTF-8 makes the system's library end this process, and a noncharacter ends the system's daemon.
bool isProperText(const std::string& text) {
    // This has to come before the loop, because GLib's stepping functions expect valid UTF-8. The
    // -1 makes it read up to the first null, which is also where the library stops reading a
    // c_str().
    if (!g_utf8_validate(text.c_str(), -1, nullptr)) return false;
    for (const char* next = text.c_str(); *next; next = g_utf8_next_char(next)) {
        if (isNoncharacter(g_utf8_get_char(next))) return false;
    }
    return true;
}

template <class... Texts>
bool areProperTexts(const Texts&... texts) {
    return (isProperText(texts) && ...);
}

class SystemRequest final : public Request {
public:
    /// `start` makes the library's call with the new reference's slot and the context of the callbacks below.
    template <class Start>
    static Opened open(Start start, std::optional<std::string> requiredName = std::nullopt) {
        // The request is on the heap before the call because its address becomes the callbacks'
        // context. Moving the unique_ptr later does not change that address.
        auto request = std::make_unique<SystemRequest>(std::move(requiredName));
        ServiceRef reference = nullptr;
        const Error error = start(&reference, request.get());
        // On an error reference_ is still null, so the destructor of the discarded request
        // deallocates nothing.
        if (error != 0 || !reference) return {error, nullptr};
        request->reference_ = reference;
        return {0, std::move(request)};
    }

    explicit SystemRequest(std::optional<std::string> requiredName) : requiredName_(std::move(requiredName)) {}
    ~SystemRequest() override {
        // Deallocating also ends the operation: a published service is withdrawn, and a browse or
        // resolve stops.
        if (reference_) Library::get().DNSServiceRefDeallocate(reference_);
    }

    // Unique among live requests only, since a later reference may get the address of one that is
    // gone.
    uint64_t id() const override { return reinterpret_cast<uintptr_t>(reference_); }
    int descriptor() const override { return Library::get().DNSServiceRefSockFD(reference_); }

    Error takeReplies(std::vector<Reply>& replies) override {
        // Waits when the socket has nothing to read, so call this once descriptor() is readable.
        // It runs the callbacks below before it returns.
        const Error error = Library::get().DNSServiceProcessResult(reference_);
        // Runs even after an error, so replies that were queued before it still arrive. The
        // exchange empties the queue, so none is delivered twice.
        for (Reply& reply : std::exchange(replies_, {})) replies.push_back(std::move(reply));
        return error;
    }

    Error updateTxt(const std::string& record) override {
        // The null record stands for the registration's own TXT record, and a ttl of 0 leaves the
        // lifetime to the system.
        return Library::get().DNSServiceUpdateRecord(reference_, nullptr, kNoFlags,
                                                     static_cast<uint16_t>(record.size()), record.data(), 0);
    }

    /// The system's library never marks a registration as added, and always renames on a conflict.
    static void registered(ServiceRef, uint32_t flags, Error error, const char* name, const char* type,
                           const char* domain, void* context) {
        auto& self = *static_cast<SystemRequest*>(context);
        // With "Printer" required, a reported "Printer (2)" becomes a conflict. The error is
        // tested first because the name is null when there is one.
        if (error == 0 && self.requiredName_ && *self.requiredName_ != name) error = kDNSServiceErr_NameConflict;
        self.keep(error, [&] { return Reply{0, flags | kDNSServiceFlagsAdd, name, type, domain}; });
    }

    static void browsed(ServiceRef, uint32_t flags, uint32_t, Error error, const char* name, const char* type,
                        const char* domain, void* context) {
        static_cast<SystemRequest*>(context)->keep(error, [&] { return Reply{0, flags, name, type, domain}; });
    }

    static void resolved(ServiceRef, uint32_t flags, uint32_t, Error error, const char*, const char* host,
                         uint16_t networkPort, uint16_t txtLength, const char* txt, void* context) {
        static_cast<SystemRequest*>(context)->keep(error, [&] {
            // The port arrives in network byte order: the bytes 0x1F 0x90 become 8080 on any host.
            // TXT data may contain null bytes, so its length marks the end.
            return Reply{.flags = flags, .host = host, .port = ntohs(networkPort), .txt{txt, txt + txtLength}};
        });
    }

private:
    /// A reply with an error comes with null texts, so `read` is for the others only.
    template <class Read>
    void keep(Error error, Read read) noexcept {
        try {
            replies_.push_back(error == 0 ? read() : Reply{error});
        } catch (const std::exception&) {
            // Nothing may cross the library's frames: without memory the reply is lost, as on the network.
        }
    }

    // Holds a value only when the caller insists on its name; without one, `registered` accepts
    // whatever name the library settled on.
    const std::optional<std::string> requiredName_;
    ServiceRef reference_ = nullptr;
    std::vector<Reply> replies_;
};

class SystemService final : public Service {
public:
    Error buildTxtRecord(const std::map<std::string, std::string>& entries, std::string& record) override {
        // Pairs creation with deallocation on every way out, including the early returns in the
        // loop below. The library moves to memory of its own when the entries outgrow the buffer.
        struct Builder {
            Builder() { Library::get().TXTRecordCreate(&txt, sizeof buffer, buffer); }
            ~Builder() { Library::get().TXTRecordDeallocate(&txt); }
            TxtRecordRef txt{};
            char buffer[264]{};
        } builder;

        for (const auto& [key, value] : entries) {
            // The library takes the length as 8 bits: 255 still fits, but 256 would turn into 0
            // and store an empty value.
            if (value.size() > UINT8_MAX) return kInvalidArgument;
            const auto length = static_cast<uint8_t>(value.size());
            if (const Error error = library_.TXTRecordSetValue(&builder.txt, key.c_str(), length, value.data())) {
                return error;
            }
        }
        // These bytes go away with the builder, so they are copied out here. After an earlier
        // error `record` keeps its old contents.
        const char* bytes = library_.TXTRecordGetBytesPtr(&builder.txt);
        record.assign(bytes, bytes + library_.TXTRecordGetLength(&builder.txt));
        return 0;
    }

    Opened publish(const Registration& wanted) override {
        if (!areProperTexts(wanted.name, wanted.type, wanted.domain)) return {kInvalidArgument};
        const auto start = [&](ServiceRef* reference, void* context) {
            // The null host stands for this machine's own name, and the port goes out in network
            // byte order.
            return library_.DNSServiceRegister(reference, kNoFlags, kAnyInterface, nullWhenEmpty(wanted.name),
                                               wanted.type.c_str(), nullWhenEmpty(wanted.domain), nullptr,
                                               htons(wanted.port), static_cast<uint16_t>(wanted.txtRecord.size()),
                                               wanted.txtRecord.data(), SystemRequest::registered, context);
        };
        // An empty name lets the library choose, which leaves nothing to compare with. Only a
        // given name without autoRename is checked later, in `registered`.
        const bool anyNameWillDo = wanted.autoRename || wanted.name.empty();
        return SystemRequest::open(start, anyNameWillDo ? std::nullopt : std::optional(wanted.name));
    }

    Opened browse(const std::string& type, const std::string& domain) override {
        if (!areProperTexts(type, domain)) return {kInvalidArgument};
        // Capturing by reference is enough, because open makes the call before it returns.
        return SystemRequest::open([&](ServiceRef* reference, void* context) {
            return library_.DNSServiceBrowse(reference, kNoFlags, kAnyInterface, type.c_str(), nullWhenEmpty(domain),
                                             SystemRequest::browsed, context);
        });
    }

    Opened resolve(const std::string& name, const std::string& type, const std::string& domain) override {
        if (!areProperTexts(name, type, domain)) return {kInvalidArgument};
        return SystemRequest::open([&](ServiceRef* reference, void* context) {
            // Unlike in browse, the domain goes out as it is, since resolving has no default
            // domain to fall back on.
            return library_.DNSServiceResolve(reference, kNoFlags, kAnyInterface, name.c_str(), type.c_str(),
                                              domain.c_str(), SystemRequest::resolved, context);
        });
    }

private:
    const Library& library_ = Library::get();
};

}  // namespace

std::unique_ptr<Service> systemService() {
    return std::make_unique<SystemService>();
}

}  // namespace qf::platform::dnssd
