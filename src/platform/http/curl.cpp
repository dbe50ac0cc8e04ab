#include "platform/http/curl.h"

#include <new>

#include "platform/shared_library.h"

namespace qf::platform::curl {
namespace {

/// Null for a proxy that libcurl cannot parse, since it would quote that in its error text, password and all.
Text withLogin(const std::string& proxy, const ProxyLogin& login) {
    const std::string text = proxy.find("://") == std::string::npos ? "http://" + proxy : proxy;
    const Url url(curl_url());
    char* joined = nullptr;
    if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
        curl_url_set(url.get(), CURLUPART_USER, login.user.c_str(), CURLU_URLENCODE) == CURLUE_OK &&
        curl_url_set(url.get(), CURLUPART_PASSWORD, login.password.c_str(), CURLU_URLENCODE) == CURLUE_OK) {
        curl_url_get(url.get(), CURLUPART_URL, &joined, 0);
    }
    return Text(joined);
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

std::string version() {
    std::string text = curl_version();
    forgetLoaderError();
    return text;
}

void setCommonOptions(CURL* easy) {
    // HTTP/2 would change the letter case of the header names that callers see.
    set(easy, CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1});
    set(easy, CURLOPT_NOSIGNAL, 1L);
    set(easy, CURLOPT_QUICK_EXIT, 1L);
}

void setProxy(CURL* easy, const std::string& proxy, const ProxyLogin& login) {
    // The login goes into the URL: libcurl percent-decodes its own options for it anew at each attempt of a transfer.
    const Text url = proxy.empty() || login.user.empty() ? nullptr : withLogin(proxy, login);
    set(easy, CURLOPT_PROXY, url ? url.get() : proxy.c_str());
}

}  // namespace qf::platform::curl
