#include "platform/http/curl.h"

#include <new>

namespace qf::platform::curl {
namespace {

std::string percentEncoded(CURL* easy, const std::string& text) {
    const Text encoded(curl_easy_escape(easy, text.c_str(), 0));
    if (!encoded) throw std::bad_alloc();
    return encoded.get();
}

}  // namespace

void initialize() {
    // A throw leaves the variable unset, so the next call tries again.
    [[maybe_unused]] static const bool started = [] {
        if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK) throw std::bad_alloc();
        return true;
    }();
}

Easy makeEasy() {
    initialize();
    Easy easy(curl_easy_init());
    if (!easy) throw std::bad_alloc();
    return easy;
}

void append(Lines& lines, const std::string& line) {
    curl_slist* first = curl_slist_append(lines.get(), line.c_str());
    if (!first) throw std::bad_alloc();
    if (!lines) lines.reset(first);
}

void setCommonOptions(CURL* easy) {
    // HTTP/2 would change the letter case of the header names that callers see.
    set(easy, CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1});
    set(easy, CURLOPT_NOSIGNAL, 1L);
    set(easy, CURLOPT_QUICK_EXIT, 1L);
}

void setProxyLogin(CURL* easy, const ProxyLogin& login) {
    if (login.user.empty()) return;
    // libcurl splits this text at its first colon and decodes both halves.
    const std::string joined = percentEncoded(easy, login.user) + ":" + percentEncoded(easy, login.password);
    set(easy, CURLOPT_PROXYUSERPWD, joined.c_str());
}

}  // namespace qf::platform::curl
