#include "rtmfp/glue/completion_handler.h"

#include "core/lua/binding/registry.h"
#include "core/lua/ks_data.h"
#include "core/processor/lua_work.h"

namespace qf::rtmfp {
namespace {

lua::RegistryKey handlerKey;

/// Calls the handler, if there is one, with what `pushArguments` pushes.
template <class Push>
void callHandler(const WeakProcessor& processor, Push pushArguments) {
    scheduleInLuaState(processor.get(), [push = std::move(pushArguments)](lua_State* L) {
        lua::pushRegistered(L, &handlerKey);
        if (!lua_isfunction(L, 1)) return;
        push(L);
        lua_pcall(L, lua_gettop(L) - 1, 0, 0);
    });
}

}  // namespace

void CompletionHandler::install(lua_State* L, int index) {
    luaL_checktype(L, index, LUA_TFUNCTION);
    lua::pushRegistered(L, &handlerKey);
    if (!lua_isnil(L, -1)) lua::raise(L, "registerCompletionHandler: must be called only once per thread");
    lua_pop(L, 1);
    lua_pushvalue(L, index);
    lua::setRegistered(L, &handlerKey);
}

void CompletionHandler::deliverIncoming(const QFRtmfpFlowMessage& message, std::string peerAddress,
                                        std::string flowGuid) const {
    if (!message.isValid()) {
        return callHandler(processor_, [text = message.errorMessage, code = message.errorCode](lua_State* L) {
            lua::results(L, "incoming", "error", text, code);
        });
    }
    callHandler(processor_, [peer = std::move(peerAddress), flow = std::move(flowGuid),
                             json = std::string(message.json), payload = copyByteArray(message.payload)](lua_State* L) {
        lua::results(L, "incoming", "data", peer, flow, json);
        lua::pushData(L, payload);
    });
}

void CompletionHandler::deliverFlowException(std::string flowGuid) const {
    callHandler(processor_, [flow = std::move(flowGuid)](lua_State* L) { lua::results(L, "flowException", flow); });
}

}  // namespace qf::rtmfp
