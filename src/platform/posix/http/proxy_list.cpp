#include "platform/http/proxy_list.h"

#include <cstdlib>
#include <initializer_list>
#include <string_view>

namespace qf::platform {
namespace {

std::string_view firstSet(std::initializer_list<const char*> variables) {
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

std::string systemProxyList() {
    std::string list;
    const auto add = [&](std::string_view scheme, std::string_view url) {
        const std::string_view address = hostAndPort(url);
        if (!address.empty()) list.append(list.empty() ? "" : ";").append(scheme).append("=").append(address);
    };
    // Not HTTP_PROXY: a web server fills that variable from a request's Proxy header.
    add("http", firstSet({"http_proxy", "all_proxy", "ALL_PROXY"}));
    add("https", firstSet({"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}));
    return list;
}

}  // namespace qf::platform
