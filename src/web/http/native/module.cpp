#include <algorithm>
#include <limits>

#include "quendal/system_info.h"
#include "web/http/modules.h"
#include "web/http/native/transfer.h"

namespace qf::http {
namespace {

using platform::HttpError;
using std::chrono::milliseconds;

constexpr milliseconds kLongestTimeout{std::numeric_limits<int32_t>::max()};

Client& nativeClient();

std::string userAgent() {
    uint32_t major = 0;
    uint32_t minor = 0;
    QFPlatformInfoWin_getWindowsVersion(&major, &minor);
    return "FIX ME USER AGENT FIXME(12.0;Windows;" + std::to_string(major) + "." + std::to_string(minor) + ")";
}

platform::HttpRequest makeMessage(platform::HttpUrl url, const Options& options) {
    platform::HttpRequest message{.method = options.method(),
                                  .url = std::move(url),
                                  .userAgent = userAgent(),
                                  .proxyLogin = nativeClient().proxyLogin()};
    if (options.timeout > 0) {
        message.timeout = std::min<milliseconds>(std::chrono::seconds(*options.timeout), kLongestTimeout);
    }
    for (const auto& [name, value] : options.requestHeaders) {
        if (name != "Cookie" || options.manuallyManageCookies == true) message.addHeader(name, value);
    }
    return message;
}

int getOrPut_L(lua_State* L) {
    auto url = platform::HttpUrl::parse(checkUrl(L));
    const Options options = QFHttpClient_parseOptions(L);
    auto request = makeRef<QFHttpRequest>(L, nativeClient(), options);
    if (!url || !isValidMethod(options.method())) {
        QFHttpClientWin_reportError(*request, url ? HttpError::invalidParameter : url.error());
        return request->pushProxy(L);
    }

    std::optional<RequestBody> body;
    if (hasBody(L)) {
        body = checkBody(L, options);
        if (!body) return QFHttpClient_fileNotFound(L);
    }
    if (const int32_t code = options.simulatedError()) QFHttpClientWin_reportError(*request, HttpError{code});

    const int results = request->pushProxy(L);
    startNativeTransfer(std::move(request), makeMessage(std::move(*url), options), std::move(body));
    return results;
}

Client& nativeClient() {
    static auto& client = *new Client("QFHttpClientImpWin_Callback", lua::entry<getOrPut_L>);
    return client;
}

}  // namespace

int openNativeClient_L(lua_State* L) {
    return nativeClient().pushModule(L);
}

}  // namespace qf::http
