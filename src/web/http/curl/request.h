#pragma once

#include <string>
#include <string_view>

#include "web/http/request.h"

namespace qf::http {

enum class LogLevel { none, fatal, error, warn, info, debug, trace };

/// A level beyond the scale has the name of the nearest one.
const char* levelName(int32_t level);

/// What a log shows in the place of a secret.
constexpr char kMaskedSecret[] = "XXXXXXXXXXXXXXXXXXXXXXXXX";

std::string withoutPassword(std::string_view url);

/// A request of the curl client. While it lives, finished or not, it keeps its processor running and has its share of
/// the bandwidth.
class CurlRequest final : public QFHttpRequest {
public:
    CurlRequest(lua_State* L, const Client& client, const Options& options);
    ~CurlRequest() override;

    bool logs(LogLevel level) const { return static_cast<int32_t>(level) <= loggerLevel_; }

    /// Posts a "log" event if the request's loggerLevel asks for it.
    [[gnu::format(printf, 3, 4)]] void log(LogLevel level, const char* format, ...);

    /// `detail` is what libcurl has to say beyond the code.
    void reportError(int code, const char* detail);

    /// In bytes per second: the request's limit, shared with every other request that has one. 0 for no limit.
    int64_t bandwidth() const;

private:
    const StrongProcessor runningOwner_;
    const int32_t loggerLevel_;
    const int64_t kilobytesPerSecond_;
};

}  // namespace qf::http
