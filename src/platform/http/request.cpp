#include "platform/http/request.h"

#include <algorithm>
#include <initializer_list>

#include "platform/http/curl.h"

namespace qf::platform {
namespace {

constexpr int kMovedPermanently = 301;
constexpr int kFound = 302;
constexpr int kSeeOther = 303;

auto named(const std::string& name) {
    return [&name](const HttpHeader& header) { return curl::equalsIgnoringCase(header.name, name); };
}

void removeHeaders(std::vector<HttpHeader>& headers, std::initializer_list<std::string> names) {
    for (const std::string& name : names) std::erase_if(headers, named(name));
}

bool turnsIntoGet(int status, std::string_view method) {
    if (status == kSeeOther) return method != "HEAD";
    return method == "POST" && (status == kMovedPermanently || status == kFound);
}

}  // namespace

void HttpRequest::addHeader(const std::string& name, std::string_view value) {
    const auto earlier = std::find_if(headers.begin(), headers.end(), named(name));
    if (earlier == headers.end()) {
        headers.push_back({name, std::string(value)});
    } else {
        earlier->value.append(", ").append(value);
    }
}

bool HttpRequest::hasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(), named(name));
}

bool HttpRequest::redirect(int status, HttpUrl destination) {
    if (redirectsLeft == 0 || (url.secure && !destination.secure)) return false;
    --redirectsLeft;

    if (!destination.hasSameOrigin(url)) removeHeaders(headers, {"Authorization", "Cookie", "Host"});
    url = std::move(destination);
    if (turnsIntoGet(status, method)) {
        method = "GET";
        bodyDropped = true;
        removeHeaders(headers, {"Content-Encoding", "Content-Length", "Content-Type", "Transfer-Encoding"});
    }
    return true;
}

}  // namespace qf::platform
