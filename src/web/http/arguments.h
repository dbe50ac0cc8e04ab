// Reading the arguments of getOrPut(url, options, data), which both clients share.

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/http/request.h"
#include "web/http/bodies.h"

namespace qf::http {

/// The value of the option "sendProgress" that has every total reported as unknown.
constexpr int32_t kIndeterminateProgress = -1;

/// The options table as it was given. An option of the wrong type is absent.
struct Options {
    std::optional<int32_t> loggerLevel;
    /// In whole seconds.
    std::optional<int32_t> timeout;
    std::optional<bool> manuallyManageCookies;
    std::optional<bool> followRedirects;
    std::optional<int32_t> sendProgress;
    bool dataIsFile = false;
    /// From 0. An offset before the first byte has become one that lies past every end.
    uint64_t offset = 0;
    std::optional<uint64_t> length;
    std::optional<int64_t> debugNativeError;
    /// In KB/s.
    std::optional<int64_t> bandwidthRateLimit;
    std::optional<std::string> requestMethod;
    /// Those before the first invalid entry.
    std::vector<platform::HttpHeader> requestHeaders;

    std::string method() const { return requestMethod.value_or("GET"); }
    /// The code of the error that the caller wants to have simulated, or 0.
    int32_t simulatedError() const { return static_cast<int32_t>(debugNativeError.value_or(0)); }
};

/// Checks the types of url and options, and gives the URL up to its first zero byte.
std::string checkUrl(lua_State* L);

Options QFHttpClient_parseOptions(lua_State* L);

/// Whether `method` can stand in a request line without changing its meaning.
bool isValidMethod(std::string_view method);

bool hasBody(lua_State* L);

/// Raises for data of the wrong type and for an offset past its end. Empty when the file cannot be read.
std::optional<RequestBody> checkBody(lua_State* L, const Options& options);

/// Pushes getOrPut's results for a file that cannot be read, and gives their count.
int QFHttpClient_fileNotFound(lua_State* L);

}  // namespace qf::http
