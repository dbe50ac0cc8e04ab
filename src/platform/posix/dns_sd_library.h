// The DNS-SD client library, bound at run time so that nothing needs it in order to build or load.

#pragma once

#include "platform/dns_sd.h"

namespace qf::platform::dnssd {

using ServiceRef = struct OpaqueServiceRef*;

struct TxtRecordRef {
    alignas(void*) char opaque[16];
};

using RegisterCallback = void (*)(ServiceRef, uint32_t flags, Error, const char* name, const char* type,
                                  const char* domain, void* context);
using BrowseCallback = void (*)(ServiceRef, uint32_t flags, uint32_t interface, Error, const char* name,
                                const char* type, const char* domain, void* context);
using ResolveCallback = void (*)(ServiceRef, uint32_t flags, uint32_t interface, Error, const char* fullName,
                                 const char* host, uint16_t networkPort, uint16_t txtLength, const char* txt,
                                 void* context);

/// One function of the library, or `whenMissing` in its place.
template <class Signature, intptr_t whenMissing = 0>
class Entry;

template <class Result, class... Arguments, intptr_t whenMissing>
class Entry<Result(Arguments...), whenMissing> {
public:
    Entry(void* address) : function_(reinterpret_cast<Result (*)(Arguments...)>(address)) {}

    Result operator()(Arguments... arguments) const {
        if (function_) return function_(arguments...);
        if constexpr (whenMissing == 0) {
            return Result();
        } else {
            return whenMissing;
        }
    }

private:
    Result (*function_)(Arguments...);
};

template <class... Arguments>
using Fallible = Entry<Error(Arguments...), kDNSServiceErr_ServiceNotRunning>;

struct Library {
    /// Loaded on first use and never unloaded: its threads run until the process ends.
    static const Library& get();

    Entry<int(ServiceRef), -1> DNSServiceRefSockFD;
    Fallible<ServiceRef> DNSServiceProcessResult;
    Entry<void(ServiceRef)> DNSServiceRefDeallocate;
    Fallible<ServiceRef*, uint32_t /*flags*/, uint32_t /*interface*/, const char* /*name*/, const char* /*type*/,
             const char* /*domain*/, const char* /*host*/, uint16_t /*networkPort*/, uint16_t /*txtLength*/,
             const void* /*txt*/, RegisterCallback, void*>
        DNSServiceRegister;
    Fallible<ServiceRef, void* /*record*/, uint32_t /*flags*/, uint16_t /*length*/, const void*, uint32_t /*ttl*/>
        DNSServiceUpdateRecord;
    Fallible<ServiceRef*, uint32_t /*flags*/, uint32_t /*interface*/, const char* /*type*/, const char* /*domain*/,
             BrowseCallback, void*>
        DNSServiceBrowse;
    Fallible<ServiceRef*, uint32_t /*flags*/, uint32_t /*interface*/, const char* /*name*/, const char* /*type*/,
             const char* /*domain*/, ResolveCallback, void*>
        DNSServiceResolve;
    Entry<void(TxtRecordRef*, uint16_t /*size*/, void* /*buffer*/)> TXTRecordCreate;
    Entry<void(TxtRecordRef*)> TXTRecordDeallocate;
    Fallible<TxtRecordRef*, const char* /*key*/, uint8_t /*length*/, const void* /*value*/> TXTRecordSetValue;
    Entry<uint16_t(const TxtRecordRef*)> TXTRecordGetLength;
    Entry<const char*(const TxtRecordRef*)> TXTRecordGetBytesPtr;
};

}  // namespace qf::platform::dnssd
