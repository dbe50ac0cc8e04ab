/*
 * Loads the library once; a missing library or function yields null, which makes its entry return
 * the substitute.
 */
#include "platform/posix/dns_sd_library.h"

#include <dlfcn.h>

namespace qf::platform::dnssd {

const Library& Library::get() {
    static void* const handle = dlopen("libdns_sd.so.1", RTLD_NOW | RTLD_LOCAL);
    const auto find = [](const char* name) { return handle ? dlsym(handle, name) : nullptr; };
    // Same order as Library's members: the addresses are untyped, so a swap would still compile.
    static const Library library{
        find("DNSServiceRefSockFD"), find("DNSServiceProcessResult"), find("DNSServiceRefDeallocate"),
        find("DNSServiceRegister"),  find("DNSServiceUpdateRecord"),  find("DNSServiceBrowse"),
        find("DNSServiceResolve"),   find("TXTRecordCreate"),         find("TXTRecordDeallocate"),
        find("TXTRecordSetValue"),   find("TXTRecordGetLength"),      find("TXTRecordGetBytesPtr"),
    };
    return library;
}

}  // namespace qf::platform::dnssd
