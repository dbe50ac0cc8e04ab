#include "web/http/events.h"

#include "core/lua/binding/values.h"
#include "core/lua/ks_data.h"

namespace qf::http {
namespace {

void pushArguments(lua_State* L, const ProgressEvent& progress) {
    lua::results(L, "progress", progress.done, progress.total);
}

void pushArguments(lua_State* L, const HeaderEvent& header) {
    lua::push(L, "header");
    lua_createtable(L, 0, 2);
    lua::setField(L, "status_code", std::to_string(header.status));
    lua::setField(L, "< raw : headers >", header.raw);
}

void pushArguments(lua_State* L, const DataEvent& data) {
    lua::push(L, "data");
    if (data.body) {
        lua::pushData(L, data.body);
    } else {
        lua_pushnil(L);
    }
}

void pushArguments(lua_State* L, const ErrorEvent& error) {
    lua::results(L, "error", error.message);
    lua_createtable(L, 0, 4);
    lua::setField(L, "errorCode", std::to_string(error.code));
    lua::setField(L, "errorMessage", error.message);
    lua::setField(L, "errorCodeString", error.codeString);
    lua::setField(L, "redirectURL", error.redirectUrl);
}

void pushArguments(lua_State* L, const LogEvent& log) {
    lua::results(L, "log", log.level, log.message);
}

}  // namespace

int pushEvent(lua_State* L, const QFHttpClientEvent& event) {
    const int before = lua_gettop(L);
    std::visit([L](const auto& kind) { pushArguments(L, kind); }, event);
    return lua_gettop(L) - before;
}

}  // namespace qf::http
