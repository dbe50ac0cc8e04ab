#include "core/processor/observable.h"

#include <cstdio>

#include "core/lua/binding/object.h"
#include "core/lua/binding/registry.h"
#include "core/processor/lua_work.h"

using namespace qf;

namespace {

int close(Ref<Observable>& self, lua_State* L) {
    if (const Ref<Observable> observable = std::exchange(self, nullptr)) observable->finish(L);
    return 0;
}

int describe(Ref<Observable>& self, lua_State* L) {
    return lua::results(L, self ? "QFRxNativeObservable instance" : "QFRxNativeObservable instance CLOSED");
}

const lua::Method kMethods[] = {
    {"close", lua::method<close>},
    {"__gc", lua::method<close>},
    {"__tostring", lua::method<describe>},
    {},
};

const lua::Class<Ref<Observable>> kClass({.name = "QFRxNativeObservable", .methods = kMethods});

}  // namespace

Ref<Observable> Observable::pushNew(lua_State* L) {
    if (!lua_isfunction(L, 1)) lua::raise(L, "QFRxNativeObservable: callback arg was not a function");
    auto observable = adoptRef(new Observable(currentProcessor(L)));
    kClass.push(L, observable);
    lua_pushvalue(L, 1);
    lua::setRegistered(L, observable.get());
    return observable;
}

void Observable::send(const char* kind, lua::Cargo value) {
    HxTransitQueue_enqueueAndReleaseCargo(events_.get(), lua::Cargo().add(kind).add(std::move(value)).leak());
    scheduleInLuaState(owner_.get(), [self = Ref(this)](lua_State* L) { self->deliver(L); });
}

void Observable::deliver(lua_State* L) {
    constexpr int kCallback = 1;
    lua::pushRegistered(L, this);
    if (!lua_isfunction(L, kCallback)) return;

    // The callback is on the stack now, so it also gets what was queued behind the end of the stream.
    const auto dequeue = [&] { return HxTransitQueue_dequeueToLuaState(L, events_.get(), 0, 0.0); };
    for (lua_pushvalue(L, kCallback); dequeue(); lua_pushvalue(L, kCallback)) {
        if (lua::toString(L, -1) != "data") done_ = lastEventDelivered_ = true;
        dequeue();
        if (lua_pcall(L, 2, 0, 0) == 0) continue;
        std::fprintf(stderr, "Uncaught Lua error while calling RxNativeObservable callback: %s\n",
                     lua::errorText(L).c_str());
        lua_pop(L, 1);
    }
    if (lastEventDelivered_) finish(L);
}

void Observable::setCancelHandler(QFRxNativeObservable_CancelHandler handler, void* context) {
    if (callbackRegistered_) {
        cancelHandler_ = handler;
        cancelContext_ = context;
    } else if (handler) {
        handler(context, this, 0);
    }
}

void Observable::finish(lua_State* L) {
    done_ = true;
    if (std::exchange(callbackRegistered_, false)) lua::clearRegistered(L, this);
    if (const auto handler = std::exchange(cancelHandler_, nullptr))
        handler(cancelContext_, this, !lastEventDelivered_);
}
