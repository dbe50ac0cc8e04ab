#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qf::http {

class CurlRequest;

/// No proxy is used when `port` is 0.
struct ProxyAddress {
    std::string host;
    uint16_t port = 0;

    bool operator==(const ProxyAddress&) const = default;
};

/// The last entry for https in a list such as "http=a:80;https=b:443"; failing that, the first plain "host:port".
ProxyAddress chooseProxy(std::string_view list);

/// The proxy for every URL, looked up once in the process. Logs through `request`.
const ProxyAddress& QFHttpClientCurl_findSystemProxy(CurlRequest& request);

}  // namespace qf::http
