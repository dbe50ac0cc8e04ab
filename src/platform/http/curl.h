// What every user of libcurl shares: its start-up, owners for its objects, and options with checked types.

#pragma once

#include <curl/curl.h>

#include <chrono>
#include <concepts>
#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/http/request.h"

namespace qf::platform::curl {

/// How long connections stay open for a next request once nobody uses them.
constexpr std::chrono::seconds kIdleConnectionLife{5};

struct Free {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    void operator()(char* text) const { curl_free(text); }
};

using Easy = std::unique_ptr<CURL, Free>;
using Url = std::unique_ptr<CURLU, Free>;
using Lines = std::unique_ptr<curl_slist, Free>;
using Text = std::unique_ptr<char, Free>;

/// Starts libcurl, once in the process. This and the next two throw `std::bad_alloc`.
void initialize();
Easy makeEasy();
void append(Lines& lines, const std::string& line);

/// libcurl's version and those of the libraries that it uses. Slow at first: some of them load their plug-ins for it.
std::string version();

/// libcurl takes options through `...`, so only the exact types that it reads are let through.
template <class Value>
requires std::same_as<Value, long> || std::same_as<Value, curl_off_t> || std::is_pointer_v<Value>
void set(CURL* easy, CURLoption option, Value value) {
    curl_easy_setopt(easy, option, value);
}

/// What libcurl knows about a transfer, or 0.
template <class Value>
Value info(CURL* easy, CURLINFO what) {
    Value value{};
    curl_easy_getinfo(easy, what, &value);
    return value;
}

/// libcurl refuses a response whose heads add up to more than this: its interim ones, and a proxy's answer to CONNECT,
/// count too.
constexpr size_t kLongestHeads = 300 << 10;

/// Whether libcurl is to refuse the response for the line of `length` bytes that it is passing to the header callback.
/// It counts a line only once the callback has taken it, and so passes on a blank line that takes a head past the
/// limit before it refuses the head.
inline bool headsPassLimitWith(CURL* easy, size_t length) {
    return static_cast<size_t>(info<long>(easy, CURLINFO_HEADER_SIZE)) + length > kLongestHeads;
}

/// HTTP/1.1, no signals, and no waiting for the name lookup of a transfer that has been given up.
void setCommonOptions(CURL* easy);

/// `proxy` is a URL or "host:port", or empty for none; `no_proxy` still applies. The login is sent exactly as given.
void setProxy(CURL* easy, const std::string& proxy, const ProxyLogin& login);

inline bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return curl_strequal(a.c_str(), b.c_str()) != 0;
}

}  // namespace qf::platform::curl
