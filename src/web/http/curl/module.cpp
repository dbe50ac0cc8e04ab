#include <algorithm>
#include <atomic>
#include <cinttypes>

#include "base/ascii.h"
#include "web/http/curl/handles.h"
#include "web/http/curl/transfer.h"
#include "web/http/modules.h"

namespace qf::http {
namespace {

constexpr int32_t kDefaultTimeoutSeconds = 60;
constexpr std::string_view kSecretHeaders[] = {"Authorization", "Proxy-Authorization", "Cookie"};

Client& curlClient();

const char* asWord(bool flag) {
    return flag ? "true" : "false";
}

const char* progressWord(int32_t mode) {
    if (mode == kIndeterminateProgress) return "forceIndeterminate";
    return mode == 0 ? "no" : "yes";
}

void traceOptions(CurlRequest& request, const Options& options) {
    constexpr LogLevel kTrace = LogLevel::trace;
    if (const auto level = options.loggerLevel) {
        request.log(kTrace, "setLoggerLevel_L: %d (%s)\n", *level, levelName(*level));
    }
    if (options.timeout) request.log(kTrace, "setRequestTimeout_L: %d\n", *options.timeout);
    if (options.manuallyManageCookies) {
        request.log(kTrace, "setManuallyManageCookies_L: %s", asWord(*options.manuallyManageCookies));
    }
    if (options.followRedirects) request.log(kTrace, "setFollowRedirects_L: %s", asWord(*options.followRedirects));
    if (options.sendProgress) request.log(kTrace, "setSendProgress_L: %s", progressWord(*options.sendProgress));
    request.log(kTrace, "setDataFormat_L: dataIsFile %d, postOffset %" PRId64 ", postLength %" PRId64 "\n",
                options.dataIsFile, static_cast<int64_t>(options.offset),
                static_cast<int64_t>(options.length.value_or(0)));
    if (options.debugNativeError)
        request.log(kTrace, "setDebugNativeError_L: %" PRId64 "\n", *options.debugNativeError);
    if (options.bandwidthRateLimit > 0) {
        request.log(kTrace, "setBandwidthRateLimit_L: %" PRId64 "KB/s\n", *options.bandwidthRateLimit);
    }
    if (options.requestMethod) request.log(kTrace, "setRequestMethod_L: %s\n", options.requestMethod->c_str());
}

bool holdsSecret(std::string_view headerName) {
    return std::any_of(std::begin(kSecretHeaders), std::end(kSecretHeaders), [&](std::string_view secret) {
        return ascii::equalsIgnoringCase(ascii::trim(headerName), secret);
    });
}

platform::curl::Lines headerLines(CurlRequest& request, const Options& options) {
    platform::curl::Lines lines;
    for (const auto& [name, value] : options.requestHeaders) {
        platform::curl::append(lines, name + ": " + value);
        request.log(LogLevel::trace, "addRequestHeader_L: %s: %s", name.c_str(),
                    holdsSecret(name) ? kMaskedSecret : value.c_str());
    }
    return lines;
}

void logVersionOnce(CurlRequest& request) {
    static std::atomic_flag logged;
    if (logged.test_and_set() || !request.logs(LogLevel::info)) return;
    request.log(LogLevel::info, "%s", platform::curl::version().c_str());
}

int getOrPut_L(lua_State* L) {
    QFHttpClientCurl_globalInit();
    const std::string url = checkUrl(L);
    Options options = QFHttpClient_parseOptions(L);
    if (options.length == 0u) options.length.reset();

    const auto request = makeRef<CurlRequest>(L, curlClient(), options);
    traceOptions(*request, options);
    if (!isValidMethod(options.method())) {
        request->reportError(CURLE_BAD_FUNCTION_ARGUMENT, "");
        return request->pushProxy(L);
    }
    if (const int32_t code = options.simulatedError()) request->reportError(code, "");

    CurlOrder order{.method = options.method(),
                    .url = url,
                    .shownUrl = withoutPassword(url),
                    .headers = headerLines(*request, options),
                    .proxyLogin = curlClient().proxyLogin(),
                    .timeoutSeconds = options.timeout.value_or(kDefaultTimeoutSeconds)};
    logVersionOnce(*request);
    request->log(LogLevel::trace, "getOrPut_L: %s %s\n", order.method.c_str(), order.shownUrl.c_str());
    if (order.method == "PUT" || order.method == "POST") {
        order.body = checkBody(L, options);
        if (!order.body) return QFHttpClient_fileNotFound(L);
    }

    const int results = request->pushProxy(L);
    startCurlTransfer(request, std::move(order));
    return results;
}

Client& curlClient() {
    static auto& client = *new Client("QFHttpRequest", lua::entry<getOrPut_L>);
    return client;
}

}  // namespace

int openCurlClient_L(lua_State* L) {
    return curlClient().pushModule(L);
}

}  // namespace qf::http
