#include "web/http/arguments.h"

#include <algorithm>
#include <limits>
#include <new>

#include "core/lua/binding/values.h"
#include "core/lua/ks_data.h"

namespace qf::http {
namespace {

constexpr int kUrlIndex = 1;
constexpr int kOptionsIndex = 2;
constexpr int kDataIndex = 3;
constexpr uint64_t kToTheEnd = std::numeric_limits<uint64_t>::max();

template <class Int>
std::optional<Int> integer(const lua::Options& table, const char* name) {
    const auto number = table.number(name);
    return number ? std::optional(saturateTo<Int>(*number)) : std::nullopt;
}

/// A field of the entry on top of the stack, unless it could end its header line and start another.
std::optional<std::string> headerText(lua_State* L, const char* field) {
    const lua::StackGuard guard(L);
    lua_getfield(L, -1, field);
    if (!lua_isstring(L, -1)) return std::nullopt;
    const std::string_view text = lua::checkStringOrNumber(L, -1);
    if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return std::nullopt;
    return std::string(text);
}

std::vector<platform::HttpHeader> QFHttpClient_parseHeaders(lua_State* L, const lua::Options& table) {
    const lua::StackGuard guard(L);
    std::vector<platform::HttpHeader> headers;
    if (table.pushField("requestHeaders") != LUA_TTABLE) return headers;
    for (int i = 1;; ++i) {
        lua_rawgeti(L, -1, i);
        if (!lua_istable(L, -1)) return headers;
        auto name = headerText(L, "header");
        auto value = headerText(L, "value");
        if (!name || !value) return headers;
        headers.push_back({std::move(*name), std::move(*value)});
        lua_pop(L, 1);
    }
}

std::optional<RequestBody> checkWholeBody(lua_State* L, bool dataIsFile) {
    if (Data* blob = lua::toData(L, kDataIndex)) return RequestBody(Ref<Data>(blob));
    const auto text = lua::toString(L, kDataIndex);
    if (!text) lua::raise(L, "Invalid data type at argument #3");
    if (dataIsFile) return RequestBody::ofFile(lua_tostring(L, kDataIndex));

    Ref<Data> copy = copyData(asBytes(*text));
    if (!copy) throw std::bad_alloc();
    return RequestBody(std::move(copy));
}

}  // namespace

std::string checkUrl(lua_State* L) {
    luaL_checktype(L, kUrlIndex, LUA_TSTRING);
    luaL_checktype(L, kOptionsIndex, LUA_TTABLE);
    // What is pushed from here on must not pass for the data.
    lua_settop(L, kDataIndex);
    return lua_tostring(L, kUrlIndex);
}

Options QFHttpClient_parseOptions(lua_State* L) {
    const lua::Options table(L, kOptionsIndex);
    Options options;
    options.loggerLevel = integer<int32_t>(table, "loggerLevel");
    options.timeout = integer<int32_t>(table, "timeout");
    options.manuallyManageCookies = table.boolean("manuallyManageCookies");
    options.followRedirects = table.boolean("followRedirects");
    if (const auto mode = integer<int64_t>(table, "sendProgress")) options.sendProgress = static_cast<int32_t>(*mode);
    options.dataIsFile = table.string("dataFormat") == "filePath";
    options.offset = integer<uint64_t>(table, "offset").value_or(1) - 1;
    if (const auto length = integer<int64_t>(table, "length")) options.length = static_cast<uint64_t>(*length);
    options.debugNativeError = integer<int64_t>(table, "debugNativeError");
    options.bandwidthRateLimit = integer<int64_t>(table, "bandwidthRateLimit");
    options.requestMethod = table.string("requestMethod");
    options.requestHeaders = QFHttpClient_parseHeaders(L, table);
    return options;
}

bool isValidMethod(std::string_view method) {
    const auto isBlankOrControl = [](unsigned char c) { return c <= ' ' || c == '\x7F'; };
    return !method.empty() && std::none_of(method.begin(), method.end(), isBlankOrControl);
}

bool hasBody(lua_State* L) {
    return !lua_isnoneornil(L, kDataIndex);
}

std::optional<RequestBody> checkBody(lua_State* L, const Options& options) {
    auto body = checkWholeBody(L, options.dataIsFile);
    if (body && !body->narrow(options.offset, options.length.value_or(kToTheEnd))) {
        lua::raise(L, "Error, offset greater than length");
    }
    return body;
}

int QFHttpClient_fileNotFound(lua_State* L) {
    const std::string path = lua_tostring(L, kDataIndex);
    return lua::results(L, "error", "fileio", path, "File not found file " + path);
}

}  // namespace qf::http
