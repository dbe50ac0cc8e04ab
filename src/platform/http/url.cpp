#include "platform/http/url.h"

#include <initializer_list>

#include "platform/http/curl.h"
#include "platform/http/error.h"

namespace qf::platform {
namespace {

constexpr uint16_t kHttpPort = 80;
constexpr uint16_t kHttpsPort = 443;

std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(url, which, &text, flags) != CURLUE_OK) return std::nullopt;
    return curl::Text(text).get();
}

/// Reads each text relative to the one before it.
Result<HttpUrl> parseInTurn(std::initializer_list<const char*> texts) {
    const curl::Url url(curl_url());
    if (!url) return make_error_code(HttpError::outOfMemory);
    constexpr unsigned kLenient = CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE | CURLU_URLENCODE;
    for (const char* text : texts) {
        if (curl_url_set(url.get(), CURLUPART_URL, text, kLenient) != CURLUE_OK) {
            return make_error_code(HttpError::invalidUrl);
        }
    }

    const auto scheme = part(url.get(), CURLUPART_SCHEME);
    if (scheme != "http" && scheme != "https") return make_error_code(HttpError::unknownScheme);
    const auto host = part(url.get(), CURLUPART_HOST);
    const auto port = part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!host || !port) return make_error_code(HttpError::invalidUrl);

    std::string target = part(url.get(), CURLUPART_PATH).value_or("/");
    if (const auto query = part(url.get(), CURLUPART_QUERY)) target += "?" + *query;
    return HttpUrl{scheme == "https", *host, static_cast<uint16_t>(std::stoi(*port)), std::move(target)};
}

}  // namespace

Result<HttpUrl> HttpUrl::parse(const std::string& text) {
    return parseInTurn({text.c_str()});
}

Result<HttpUrl> HttpUrl::resolve(const std::string& reference) const {
    return parseInTurn({text().c_str(), reference.c_str()});
}

bool HttpUrl::hasSameOrigin(const HttpUrl& other) const {
    return secure == other.secure && port == other.port && curl::equalsIgnoringCase(host, other.host);
}

std::string HttpUrl::text() const {
    const bool usualPort = port == (secure ? kHttpsPort : kHttpPort);
    return (secure ? "https://" : "http://") + host + (usualPort ? "" : ":" + std::to_string(port)) + target;
}

}  // namespace qf::platform
