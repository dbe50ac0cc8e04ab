/*
 * Lets Lua follow the reachability status. One handler is registered per Lua state, and each call
 * of hostIsReachable makes a broker whose reports reach that handler with the host's name.
 */
#include "web/reachability/module.h"

#include "base/utf.h"
#include "core/lua/binding/registry.h"
#include "core/lua/rc_object.h"
#include "core/processor/lua_work.h"
#include "quendal/text.h"
#include "web/reachability/broker.h"

namespace qf {
namespace {

lua::RegistryKey handlerKey;

const QFLuaRCObjectClass kClass = {"Reachability", lua::retention<QFReachabilityBroker>, nullptr};

int hostIsReachable_L(lua_State* L) {
    const std::string host = toUtf8(QFLuaStringToUTF16String(L, 1));
    const WeakProcessor owner = currentProcessor(L);
    // The report runs under the brokers' lock, so the handler is not called here but in work
    // scheduled for the Lua state. `status` views a literal and can be kept until then.
    auto broker = makeRef<QFReachabilityBroker>([host, owner](QFReachabilityStatus status) {
        scheduleInLuaState(owner.get(), [host, status](lua_State* state) {
            lua::pushRegistered(state, &handlerKey);
            lua_call(state, lua::results(state, host, status), 0);
        });
    });
    lua::pushProxy(L, kClass, std::move(broker));
    return 1;
}

int registerReachabilityHandler_L(lua_State* L) {
    // Leaves exactly one value, nil if no argument came, so that the handler is on top again after
    // the check.
    lua_settop(L, 1);
    lua::pushRegistered(L, &handlerKey);
    if (!lua_isnil(L, -1)) lua::raise(L, "registerReachabilityHandler: must be called only once per thread");
    lua_pop(L, 1);
    lua::setRegistered(L, &handlerKey);
    return 0;
}

const luaL_Reg kFunctions[] = {
    {"hostIsReachable", lua::entry<hostIsReachable_L>},
    {"registerReachabilityHandler", lua::entry<registerReachabilityHandler_L>},
    {},
};

}  // namespace

int openQFReachabilityImp_L(lua_State* L) {
    return lua::pushModule(L, kFunctions);
}

}  // namespace qf
