#pragma once

#include <atomic>

#include "core/threading/counters.h"
#include "core/threading/references.h"
#include "web/http/arguments.h"
#include "web/http/client.h"
#include "web/http/events.h"

namespace qf::http {

/// The object behind a request's proxy, and the way from its transfer back to the universe that made it. The proxy,
/// the transfer and each event on its way hold a reference. Safe to use from any thread.
class QFHttpRequest : public RefCounted<QFHttpRequest> {
public:
    /// Belongs to the processor of `L`. If that is none, or once it has ended, events are dropped.
    QFHttpRequest(lua_State* L, const Client& client, const Options& options);
    virtual ~QFHttpRequest() = default;

    /// The retention function of both proxy classes.
    static void retention(const QFLuaRCObjectClass* type, void* request, int delta);

    /// Pushes getOrPut's result, and gives 1. Call it before the transfer starts.
    int pushProxy(lua_State* L);

    /// Whether Lua has closed or collected the proxy.
    bool isAbandoned() const { return luaHolds_ == 0; }

    bool wantsProgress() const { return sendProgress_ != 0; }
    bool hasIndeterminateProgress() const { return sendProgress_ == kIndeterminateProgress; }

    /// Has the completion handler called later, if the proxy is still open then. Log events jump the queue.
    void post(QFHttpClientEvent event);

    /// Does nothing unless the caller asked for progress.
    void postProgress(uint64_t done, int64_t total);

protected:
    Processor* owner() const { return owner_.get(); }

private:
    void deliver(lua_State* L, const QFHttpClientEvent& event);

    const Client& client_;
    const WeakProcessor owner_;
    const int32_t sendProgress_;
    std::atomic<int> luaHolds_ = 0;
    Counted<> counted_;
};

}  // namespace qf::http
