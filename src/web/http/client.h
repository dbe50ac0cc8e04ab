#pragma once

#include <mutex>

#include "core/lua/binding/registry.h"
#include "platform/http/request.h"
#include "quendal/rc_object.h"

namespace qf::http {

/// What each of the two clients has once in the process. Safe to use from any thread.
class Client {
public:
    /// `getOrPut` must not let an exception out.
    Client(const char* proxyClassName, lua_CFunction getOrPut);

    /// The whole of the module's opener.
    int pushModule(lua_State* L);

    /// Pushes the universe's completion handler, or nil.
    void pushHandler(lua_State* L) const { lua::pushRegistered(L, &handlerKey_); }

    const QFLuaRCObjectClass* proxyClass() const { return &proxyClass_; }
    platform::ProxyLogin proxyLogin() const;

private:
    static int registerCompletionHandler_L(lua_State* L);
    static int setProxyCredentials_L(lua_State* L);

    const QFLuaRCObjectClass proxyClass_;
    const lua_CFunction getOrPut_;
    lua::RegistryKey handlerKey_;

    mutable std::mutex mutex_;
    platform::ProxyLogin proxyLogin_;
};

}  // namespace qf::http
