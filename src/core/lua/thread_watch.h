// Which Lua thread of a universe runs at this moment, so that another OS thread can hook it.

#pragma once

#include <hx/kernel.h>

#include <atomic>

namespace qf::lua {

/// Follows the Lua thread that runs in a universe, so that another OS thread can give it a hook: `lua_sethook` is the
/// one call that Lua allows from there, and it acts on one Lua thread only. A watched universe's `coroutine.resume`
/// and `coroutine.wrap` are the watch's own, which behave as Lua's and note each switch; native code that calls Lua
/// code on a Lua thread other than its caller's notes the switch with a `Switch`. Nothing else of the universe
/// changes: until a hook is asked for, its threads carry none, and its debug library is Lua's.
///
/// A watch lives as long as its universe. Outside a `Scope` no thread is known to run, so a hook asked for then
/// reaches each thread only when a switch runs it.
class ThreadWatch {
public:
    /// While it lives, `L` runs, and the switches made on this OS thread are noted in the watch. On the universe's OS
    /// thread.
    class Scope;

    /// While it lives, `thread` runs in place of the thread that called it. Does nothing for a null watch.
    class Switch;

    /// The universe's watch, made at the first call, which also gives the universe its coroutine functions. On the
    /// universe's OS thread, before the code to be watched has been loaded.
    static ThreadWatch& of(lua_State* L);

    /// The watch of the universe whose code this OS thread runs inside a `Scope`, or null.
    static ThreadWatch* here() noexcept;

    /// The watch of `L`'s universe, or null when it has none. On the universe's OS thread.
    static ThreadWatch* find(lua_State* L);

    /// From any OS thread: each thread of the universe calls `hook` before each of its instructions from now on, for
    /// good. The one that runs is hooked at once, the others when they next run; so a call in C that never returns
    /// keeps its thread going. Only the first call's hook counts: each later call hooks the running thread again, in
    /// case its own Lua code has put in another hook since.
    void hookEveryInstruction(lua_Hook hook) noexcept;

private:
    enum class Hooking { none, underway, done };

    /// Notes that `thread` runs from now on, hooks it when that was asked for, and gives the thread that ran.
    lua_State* switchTo(lua_State* thread) noexcept;

    std::atomic<lua_State*> running_ = nullptr;
    std::atomic<Hooking> hooking_ = Hooking::none;
    std::atomic<lua_Hook> hook_ = nullptr;
};

class ThreadWatch::Scope {
public:
    Scope(ThreadWatch& watch, lua_State* L) noexcept;
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope();

    ThreadWatch& watch() const { return watch_; }

private:
    ThreadWatch& watch_;
    ThreadWatch* outer_;
};

class ThreadWatch::Switch {
public:
    Switch(ThreadWatch* watch, lua_State* thread) noexcept
        : watch_(watch), previous_(watch ? watch->switchTo(thread) : nullptr) {}
    Switch(const Switch&) = delete;
    Switch& operator=(const Switch&) = delete;
    ~Switch() {
        if (watch_) watch_->switchTo(previous_);
    }

private:
    ThreadWatch* watch_;
    lua_State* previous_;
};

}  // namespace qf::lua
