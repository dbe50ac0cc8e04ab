#include "web/http/client.h"

#include "web/http/request.h"

namespace qf::http {
namespace {

Client& clientOfClosure(lua_State* L) {
    return *static_cast<Client*>(lua_touserdata(L, lua_upvalueindex(1)));
}

void setClosure(lua_State* L, const char* name, lua_CFunction function, Client& client) {
    lua::pushPointer(L, &client);
    lua_pushcclosure(L, function, 1);
    lua_setfield(L, -2, name);
}

}  // namespace

Client::Client(const char* proxyClassName, lua_CFunction getOrPut)
    : proxyClass_{proxyClassName, QFHttpRequest::retention, nullptr}, getOrPut_(getOrPut) {}

int Client::pushModule(lua_State* L) {
    lua_newtable(L);
    setClosure(L, "getOrPut", getOrPut_, *this);
    setClosure(L, "registerCompletionHandler", lua::entry<registerCompletionHandler_L>, *this);
    setClosure(L, "setProxyCredentials", lua::entry<setProxyCredentials_L>, *this);
    lua::setField(L, "supportsFileAndOffset", true);
    return 1;
}

platform::ProxyLogin Client::proxyLogin() const {
    const std::lock_guard lock(mutex_);
    return proxyLogin_;
}

int Client::registerCompletionHandler_L(lua_State* L) {
    Client& client = clientOfClosure(L);
    luaL_checktype(L, 1, LUA_TFUNCTION);
    client.pushHandler(L);
    if (!lua_isnil(L, -1)) lua::raise(L, "registerCompletionHandler: must be called only once per thread");
    lua_settop(L, 1);
    lua::setRegistered(L, &client.handlerKey_);
    return 0;
}

int Client::setProxyCredentials_L(lua_State* L) {
    Client& client = clientOfClosure(L);
    const auto text = [L](int index) { return lua::toString(L, index) ? lua_tostring(L, index) : ""; };
    const std::lock_guard lock(client.mutex_);
    client.proxyLogin_ = {text(1), text(2)};
    return 0;
}

}  // namespace qf::http
