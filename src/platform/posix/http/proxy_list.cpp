/*
 * Finds the proxy for plain or secure requests in the environment, as the variable has it or as a
 * list of bare addresses for both.
 */
#include "platform/http/proxy_list.h"

#include <cstdlib>
#include <initializer_list>
#include <string_view>

namespace qf::platform {
namespace {

// A variable that is set but empty is passed over like a missing one.
std::string firstSet(std::initializer_list<const char*> variables) {
    for (const char* name : variables) {
        if (const char* value = std::getenv(name); value && *value) return value;
    }
    return {};
}

std::string_view hostAndPort(std::string_view url) {
    for (const std::string_view before : {"@", "://"}) {
        if (const size_t at = url.rfind(before); at != std::string_view::npos) url.remove_prefix(at + before.size());
    }
    return url.substr(0, url.find('/'));
}

}  // namespace

std::string systemProxy(bool secure) {
    if (secure) return firstSet({"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"});
    // Not HTTP_PROXY: a web server fills that variable from a request's Proxy header.
    return firstSet({"http_proxy", "all_proxy", "ALL_PROXY"});
}

std::string systemProxyList() {
    std::string list;
    // Gives, for example, "http=a:1;https=b:2", or just "https=b:2" without a plain proxy.
    for (const bool secure : {false, true}) {
        const std::string address(hostAndPort(systemProxy(secure)));
        if (!address.empty()) list.append(list.empty() ? "" : ";").append(secure ? "https=" : "http=").append(address);
    }
    return list;
}

}  // namespace qf::platform
