// How native code on any thread reports back to Lua: work that runs inside a Lua processor's universe.

#pragma once

#include <concepts>
#include <utility>

#include "core/threading/processor.h"
#include "quendal/lua_processor.h"

namespace qf {

/// The data of the message that carries such work.
class LuaWork : public Data {
public:
    /// The selector of that message.
    static Selector* messageSelector();

    /// Called in protected mode, with an empty stack.
    virtual void run(lua_State* L) = 0;

protected:
    using Data::Data;
};

/// Gives false, having dropped the work, when there is no processor or it is closing.
bool scheduleLuaWork(Processor* processor, Ref<LuaWork> work, Placement placement);

/// Runs `function(L)` in the processor's universe. What the function captures is its clean-up: that is destroyed after
/// the call, or at once when the processor refuses, or on the processor's thread when it ends without running it.
template <std::invocable<lua_State*> Function>
bool scheduleInLuaState(Processor* processor, Function function, Placement placement = Placement::back) {
    struct Work final : LuaWork {
        explicit Work(Function&& given) : LuaWork(asBytes(""), nullptr), call(std::move(given)) {}
        void run(lua_State* L) override { call(L); }
        Function call;
    };
    return scheduleLuaWork(processor, makeRef<Work>(std::move(function)), placement);
}

/// The processor that owns the universe; empty outside a Lua processor.
inline WeakProcessor currentProcessor(lua_State* L) {
    return WeakProcessor(QFLuaMessagingProcessor_getCurrentProcessor(L));
}

}  // namespace qf
