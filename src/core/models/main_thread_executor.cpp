#include "core/models/main_thread_executor.h"

#include "core/lua/binding/values.h"
#include "core/models/dispatch.h"
#include "platform/clock.h"

namespace qf::models {
namespace {

/// For how long a run also takes on work that arrives meanwhile. A server that is ahead of its client never lets the
/// queue run empty, and the host's timers and input must still get their turn.
constexpr std::chrono::milliseconds kRunIsOpenFor{10};

}  // namespace

struct MainThreadExecutor::Work {
    Ref<MainThreadExecutor> executor;
    QFModels_ExecutorFunction fn;
    WorkArgument argument;
    std::chrono::nanoseconds queuedAt = platform::monotonicTime();
};

const QFModels_ExecutorOperations MainThreadExecutor::kOperations = {
    dispatch,
    [](QFModels_Executor* executor) { static_cast<MainThreadExecutor*>(executor)->release(); },
    LockOf<std::mutex>::make,
};

Owned<QFModels_Executor> MainThreadExecutor::create(lua_State* L, const HxQFModels_HostCallbacks& host) {
    auto executor = adoptRef(new MainThreadExecutor(host));
    const lua::StackGuard guard(L);
    lua_getglobal(L, "require");
    lua_pushliteral(L, "HxWorkerThreads");
    lua_call(L, 1, 1);
    lua_getfield(L, -1, "makeMainThreadAction");
    HxTransitQueue_pushQueue_L(L, executor->queue_.get());
    lua_pushcclosure(L, lua::entry<runQueuedWork_L>, 1);
    lua_call(L, 1, 1);
    executor->action_ = host.mainThreadActionFromLua(L, -1);
    return Owned<QFModels_Executor>(executor.leak());
}

MainThreadExecutor::~MainThreadExecutor() {
    if (action_) host_.releaseMainThreadAction(action_);
}

bool MainThreadExecutor::dispatch(void*, QFModels_Executor* base, QFModels_ExecutorFunction fn, void* arg,
                                  QFModels_Cleanup cleanup) {
    const Ref<MainThreadExecutor> self(static_cast<MainThreadExecutor*>(base));
    lua::Cargo cargo;
    HxTransitCargo_pushLightUserData(cargo.get(), new Work{self, fn, {arg, cleanup}});
    HxTransitQueue_enqueueAndReleaseCargo(self->queue_.get(), cargo.leak());
    self->host_.runMainThreadAction(self->action_);
    return true;
}

int MainThreadExecutor::runQueuedWork_L(lua_State* L) {
    const lua::TransitQueue queue(HxTransitQueue_checkRetainFromLua(L, lua_upvalueindex(1)));
    const auto closingTime = platform::monotonicTime() + kRunIsOpenFor;
    while (HxTransitQueue_dequeueToLuaState(L, queue.get(), 0, 0.0)) {
        const std::unique_ptr<Work> work(static_cast<Work*>(lua_touserdata(L, -1)));
        lua_settop(L, 0);
        work->executor->state_ = L;
        work->fn(work->executor.get(), work->argument.get());
        // Whatever is behind it also came during this run, and so has asked for another.
        if (work->queuedAt > closingTime) break;
    }
    return 0;
}

}  // namespace qf::models
