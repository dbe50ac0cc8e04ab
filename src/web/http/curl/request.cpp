#include "web/http/curl/request.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "base/ascii.h"

namespace qf::http {
namespace {

constexpr const char* kLevelNames[] = {"none", "fatal", "error", "warn", "info", "debug", "trace"};
constexpr int64_t kKilobyte = 1024;
constexpr int64_t kHighestLimit = std::numeric_limits<int64_t>::max() / kKilobyte;

std::atomic<int64_t> limitedRequests = 0;

[[gnu::format(printf, 1, 0)]] std::string formatted(const char* format, va_list arguments) {
    va_list measured;
    va_copy(measured, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measured);
    va_end(measured);
    std::string text(static_cast<size_t>(std::max(length, 0)), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

/// Lua's loggers take the message for a format.
std::string asLogMessage(std::string_view line) {
    std::string message;
    for (const char c : line.substr(0, line.find_last_not_of("\r\n") + 1)) message.append(c == '%' ? 2 : 1, c);
    return message;
}

/// libcurl accepts a URL without a scheme, and any number of slashes after one.
size_t authorityStart(std::string_view url) {
    const size_t colon = url.find(':');
    const bool hasScheme = colon != std::string_view::npos && url.substr(colon).starts_with(":/");
    return hasScheme ? std::min(url.find_first_not_of('/', colon + 1), url.size()) : 0;
}

}  // namespace

const char* levelName(int32_t level) {
    return kLevelNames[std::clamp<int32_t>(level, 0, std::size(kLevelNames) - 1)];
}

std::string withoutPassword(std::string_view url) {
    const size_t start = authorityStart(url);
    const size_t end = std::min(url.find_first_of("/?#", start), url.size());
    const size_t colon = url.find(':', start);
    if (colon >= end || url[start] == '[') return std::string(url);

    // A password with a bare slash in it cuts the authority short, and what follows the colon is then no port.
    const std::string_view afterColon = url.substr(colon + 1, end - colon - 1);
    const bool cutShort = afterColon.find('@') == std::string_view::npos &&
                          !std::all_of(afterColon.begin(), afterColon.end(), ascii::isDigit);
    const size_t at = url.rfind('@', cutShort ? url.size() : end);
    if (at == std::string_view::npos || at < colon) return std::string(url);
    return std::string(url).replace(colon + 1, at - colon - 1, kMaskedSecret);
}

CurlRequest::CurlRequest(lua_State* L, const Client& client, const Options& options)
    : QFHttpRequest(L, client, options),
      runningOwner_(strongRef(owner())),
      loggerLevel_(options.loggerLevel.value_or(0)),
      kilobytesPerSecond_(std::min(options.bandwidthRateLimit.value_or(0), kHighestLimit)) {
    if (kilobytesPerSecond_ > 0) ++limitedRequests;
}

CurlRequest::~CurlRequest() {
    if (kilobytesPerSecond_ > 0) --limitedRequests;
}

void CurlRequest::log(LogLevel level, const char* format, ...) {
    if (!logs(level)) return;
    va_list arguments;
    va_start(arguments, format);
    const std::string line = formatted(format, arguments);
    va_end(arguments);
    post(LogEvent{levelName(static_cast<int32_t>(level)), asLogMessage(line)});
}

void CurlRequest::reportError(int code, const char* detail) {
    const CURLcode known = code >= 0 && code < CURL_LAST ? static_cast<CURLcode>(code) : CURL_LAST;
    log(LogLevel::error, "OnErrorReceived: %s (%s)\n", curl_easy_strerror(known), detail);
    post(ErrorEvent{code, detail, known == CURLE_OPERATION_TIMEDOUT ? "qf_err_timeout" : ""});
}

int64_t CurlRequest::bandwidth() const {
    if (kilobytesPerSecond_ <= 0) return 0;
    return std::max<int64_t>(1, kilobytesPerSecond_ / limitedRequests) * kKilobyte;
}

}  // namespace qf::http
