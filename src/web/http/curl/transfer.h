#pragma once

#include <optional>
#include <string>

#include "platform/http/curl.h"
#include "web/http/curl/request.h"

namespace qf::http {

/// What getOrPut hands to a transfer.
struct CurlOrder {
    std::string method;
    std::string url;
    /// `url` as logs may show it.
    std::string shownUrl;
    platform::curl::Lines headers;
    platform::ProxyLogin proxyLogin;
    /// How long the transfer may stay below 1 KB/s; 0 for ever.
    long timeoutSeconds;
    /// For PUT and POST, and only for them.
    std::optional<RequestBody> body;
};

/// Runs the transfer on a thread of the task pool, and posts what happens to `request`: at the end one "data" or one
/// "error". The transfer stops soon after Lua has let the request go.
void startCurlTransfer(const Ref<CurlRequest>& request, CurlOrder order);

}  // namespace qf::http
