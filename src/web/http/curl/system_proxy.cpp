#include "web/http/curl/system_proxy.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "base/ascii.h"
#include "platform/http/proxy_list.h"
#include "web/http/curl/request.h"

namespace qf::http {
namespace {

constexpr std::string_view kSeparators = "; \t\n\v\f\r";

/// Drops a word of small letters that `mark` follows.
std::string_view withoutLabel(std::string_view entry, std::string_view mark) {
    const auto letters =
        static_cast<size_t>(std::find_if_not(entry.begin(), entry.end(), ascii::isLower) - entry.begin());
    return letters > 0 && entry.substr(letters).starts_with(mark) ? entry.substr(letters + mark.size()) : entry;
}

std::optional<ProxyAddress> parseEntry(std::string_view entry) {
    entry = withoutLabel(withoutLabel(entry, "="), "://");
    const size_t colon = entry.find(':');
    ProxyAddress address{std::string(entry.substr(0, colon))};
    if (address.host.empty()) return std::nullopt;
    if (colon == std::string_view::npos) return address;

    const std::string_view digits = entry.substr(colon + 1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), ascii::isDigit)) return std::nullopt;
    // A number too large for a port leaves it 0.
    std::from_chars(digits.data(), digits.data() + digits.size(), address.port);
    return address;
}

ProxyAddress lookUp(CurlRequest& request) {
    const std::string list = platform::systemProxyList();
    if (!list.empty()) request.log(LogLevel::info, "Using system proxy list: %s", list.c_str());
    return chooseProxy(list);
}

}  // namespace

ProxyAddress chooseProxy(std::string_view list) {
    ProxyAddress chosen;
    while (!(list = ascii::trim(list, kSeparators)).empty()) {
        const std::string_view entry = list.substr(0, list.find_first_of(kSeparators));
        list.remove_prefix(entry.size());
        const bool isPlain = entry.find_first_of("=/") == std::string_view::npos;
        if (entry.starts_with("https") || (isPlain && chosen.host.empty())) chosen = parseEntry(entry).value_or(chosen);
    }
    return chosen;
}

const ProxyAddress& QFHttpClientCurl_findSystemProxy(CurlRequest& request) {
    static const auto& proxy = *new ProxyAddress(lookUp(request));
    if (!proxy.host.empty()) {
        request.log(LogLevel::info, "Using system HTTPS proxy: %s:%d", proxy.host.c_str(), proxy.port);
    }
    return proxy;
}

}  // namespace qf::http
