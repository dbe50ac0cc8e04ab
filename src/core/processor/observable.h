#pragma once

#include <atomic>

#include "core/lua/binding/cargo.h"
#include "core/threading/processor.h"
#include "quendal/observable.h"

/// A stream of events from any thread to a Lua callback on the processor that made it. The stream ends when "done" or
/// "error" is delivered, or when Lua closes or collects its object. A sender never learns whether an event arrived.
struct QFRxNativeObservable : qf::RefCounted<QFRxNativeObservable> {
public:
    /// Takes the callback from argument 1, and pushes the Lua object.
    static qf::Ref<QFRxNativeObservable> pushNew(lua_State* L);

    // Any thread.

    void sendData(qf::lua::Cargo value) { send("data", std::move(value)); }
    void sendError(qf::lua::Cargo value) { send("error", std::move(value)); }
    void sendDone() { send("done", {}); }
    bool isDone() const { return done_; }

    // The creating thread.

    void setCancelHandler(QFRxNativeObservable_CancelHandler handler, void* context);
    /// Ends the stream. Doing so again changes nothing.
    void finish(lua_State* L);

private:
    explicit QFRxNativeObservable(qf::WeakProcessor owner) : owner_(std::move(owner)) {}

    void send(const char* kind, qf::lua::Cargo value);
    void deliver(lua_State* L);

    const qf::WeakProcessor owner_;
    /// Each event is two values: its kind and what it carries.
    const qf::lua::TransitQueue events_{HxTransitQueue_createQueue(1)};
    std::atomic<bool> done_{false};

    bool callbackRegistered_ = true;
    bool lastEventDelivered_ = false;
    QFRxNativeObservable_CancelHandler cancelHandler_ = nullptr;
    void* cancelContext_ = nullptr;
};

namespace qf {

using Observable = QFRxNativeObservable;

}  // namespace qf
