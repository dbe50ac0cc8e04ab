// What the executors and the server over Lua universes share.

#pragma once

#include <utility>

#include "core/processor/lua_work.h"
#include "quendal/models.h"

namespace qf::models {

/// The argument of dispatched work. Its clean-up runs once, whether or not the work did.
class WorkArgument {
public:
    WorkArgument(void* value, QFModels_Cleanup cleanup) : value_(value), cleanup_(cleanup) {}
    WorkArgument(WorkArgument&& other) noexcept : value_(other.value_), cleanup_(std::exchange(other.cleanup_, {})) {}
    ~WorkArgument() {
        if (cleanup_) cleanup_(value_);
    }

    void* get() const { return value_; }

private:
    void* value_;
    QFModels_Cleanup cleanup_;
};

/// Runs `fn(side, argument)` on the processor, with `side->state` set to the Lua state that it may use. Work that is
/// queued keeps the processor running. `side` is not touched afterwards: the work may release it.
template <class Side, class Function>
bool dispatchToProcessor(StrongProcessor processor, Placement placement, Side* side, Function fn,
                         WorkArgument argument) {
    auto work = [processor, side, fn, owned = std::move(argument)](lua_State* L) {
        side->state = L;
        fn(side, owned.get());
    };
    return scheduleInLuaState(processor.get(), std::move(work), placement);
}

}  // namespace qf::models
