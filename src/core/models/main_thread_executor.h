#pragma once

#include "base/ref.h"
#include "core/lua/binding/cargo.h"
#include "core/models/interfaces.h"

namespace qf::models {

/// Runs work in the host's main universe, through an action of the host's. The last piece of work releases the
/// executor, so whoever hands work over or runs it holds a reference meanwhile.
class MainThreadExecutor : public QFModels_Executor, public RefCounted<MainThreadExecutor> {
public:
    /// On the main thread. May raise.
    static Owned<QFModels_Executor> create(lua_State* L, const HxQFModels_HostCallbacks& host);
    ~MainThreadExecutor();

    /// The Lua state of the work that is running.
    lua_State* state() const { return state_; }

private:
    struct Work;

    explicit MainThreadExecutor(const HxQFModels_HostCallbacks& host) : QFModels_Executor{&kOperations}, host_(host) {}

    static bool dispatch(void* context, QFModels_Executor* base, QFModels_ExecutorFunction fn, void* arg,
                         QFModels_Cleanup cleanup);
    static int runQueuedWork_L(lua_State* L);

    static const QFModels_ExecutorOperations kOperations;
    const HxQFModels_HostCallbacks host_;
    const lua::TransitQueue queue_{HxTransitQueue_createQueue(0)};
    void* action_ = nullptr;
    lua_State* state_ = nullptr;
};

}  // namespace qf::models
