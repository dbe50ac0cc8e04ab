#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/url.h"

namespace qf::platform {

struct HttpHeader {
    std::string name;
    std::string value;
};

/// No login when `user` is empty.
struct ProxyLogin {
    std::string user;
    std::string password;
};

/// What to ask of a server. Method and headers go out unchecked: the caller keeps line breaks out of them.
struct HttpRequest {
    /// A repeated name, in any letter case, has its values joined with ", ". A header takes the place of the default
    /// of that name: User-Agent, Accept, Pragma or Cache-Control.
    void addHeader(const std::string& name, std::string_view value);
    bool hasHeader(const std::string& name) const;

    /// Becomes the request that a redirect with that status calls for, or gives false if it must not be followed.
    [[nodiscard]] bool redirect(int status, HttpUrl destination);

    std::string method = "GET";
    HttpUrl url;
    std::string userAgent;
    /// Bounds connecting and each silence of the peer; never the whole transfer, nor a wait for the caller.
    std::chrono::milliseconds timeout = std::chrono::minutes(1);
    ProxyLogin proxyLogin;
    std::vector<HttpHeader> headers;
    /// Fills `out` with the body's bytes from `offset` on: those that the session's `write` lets go, and earlier ones
    /// again when a redirect or a proxy wants the body once more. Called on the network thread, into the buffer that is
    /// sent; false fails the session with `HttpError::accessDenied`.
    std::function<bool(uint64_t offset, std::span<uint8_t> out)> readBody;
    int redirectsLeft = 10;
    /// A redirect has turned the request into a plain GET.
    bool bodyDropped = false;
};

}  // namespace qf::platform
