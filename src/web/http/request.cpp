#include "web/http/request.h"

#include "core/processor/lua_work.h"

namespace qf::http {

QFHttpRequest::QFHttpRequest(lua_State* L, const Client& client, const Options& options)
    : client_(client), owner_(currentProcessor(L)), sendProgress_(options.sendProgress.value_or(0)) {}

void QFHttpRequest::retention(const QFLuaRCObjectClass*, void* object, int delta) {
    auto& request = *static_cast<QFHttpRequest*>(object);
    request.luaHolds_ += delta;
    delta > 0 ? request.retain() : request.release();
}

int QFHttpRequest::pushProxy(lua_State* L) {
    qflrco_pushRCObjectProxy(L, client_.proxyClass(), this, nullptr);
    return 1;
}

void QFHttpRequest::post(QFHttpClientEvent event) {
    const Placement placement = std::holds_alternative<LogEvent>(event) ? Placement::front : Placement::back;
    auto delivery = [self = Ref(this), event = std::move(event)](lua_State* L) { self->deliver(L, event); };
    scheduleInLuaState(owner(), std::move(delivery), placement);
}

void QFHttpRequest::postProgress(uint64_t done, int64_t total) {
    if (wantsProgress()) post(ProgressEvent{done, hasIndeterminateProgress() ? -1 : total});
}

void QFHttpRequest::deliver(lua_State* L, const QFHttpClientEvent& event) {
    client_.pushHandler(L);
    if (qflrco_pushRCObjectProxyIfExists(L, client_.proxyClass(), this)) lua_call(L, 1 + pushEvent(L, event), 0);
}

}  // namespace qf::http
