// Native classes for Lua, as direct objects of the host with a typed payload.
//
//     struct Counter { Ref<Tally> tally; };
//     int add(Counter& self, lua_State* L);
//     const lua::Method kMethods[] = {{"add", lua::method<add>}, {"__gc", lua::reset<Counter>}, {}};
//     const lua::Class<Counter> kClass({.name = "Counter", .methods = kMethods});
//
// The host never runs a payload's destructor, and Lua can reach an object again after its `__gc`. So a payload is made
// of members that own nothing in their default state (`Ref`, `unique_ptr`, `optional`, numbers), that state means
// "closed", and `__gc` returns to it. The host checks self and turns exceptions into Lua errors.

#pragma once

#include <new>
#include <utility>

#include "core/lua/binding/values.h"

namespace qf::lua {

using Method = HxDirectObjectMethod;

template <class Payload>
class Class : public HxDirectObjectClass {
public:
    /// Fills in the payload's size.
    constexpr explicit Class(const HxDirectObjectClass& record) : HxDirectObjectClass(record) {
        static_assert(alignof(Payload) <= alignof(double), "Lua aligns a userdata no further");
        payloadSize = sizeof(Payload);
    }

    /// Pushes a new object whose payload is made of `members`.
    template <class... Members>
    Payload& push(lua_State* L, Members&&... members) const {
        return *new (HxDirectObject_checkPushAllocToLua(L, this)) Payload{std::forward<Members>(members)...};
    }

    /// Pushes the class as a function that calls its constructor.
    void pushConstructor(lua_State* L) const { HxDirectObject_checkPushClassToLua(L, this); }

    /// NULL for a value of any other kind.
    Payload* to(lua_State* L, int index) const { return static_cast<Payload*>(HxDirectObject_fromLua(L, index, this)); }

    /// Raises for a value of any other kind.
    Payload& check(lua_State* L, int index) const {
        return *static_cast<Payload*>(HxDirectObject_checkFromLua(L, index, this));
    }
};

namespace detail {
template <class Payload>
Payload* payloadTypeOf(int (*)(Payload&, lua_State*));
}

/// Makes a method or property of `int function(Payload& self, lua_State*)`. Self is also at index 1.
template <auto function>
int method(void* payload, lua_State* L) {
    return function(*static_cast<decltype(detail::payloadTypeOf(function))>(payload), L);
}

/// Makes a constructor of a function that finds the class at index 1 and its arguments after it.
template <lua_CFunction function>
int constructor(void*, lua_State* L) {
    return function(L);
}

/// The `__gc`, and often the `close`, of a payload whose members release themselves.
template <class Payload>
int reset(void* payload, lua_State*) {
    std::exchange(*static_cast<Payload*>(payload), Payload{});
    return 0;
}

/// The copy function of a payload that can be copied and moved as a C++ value.
template <class Payload>
void copy(void* destination, void* source, size_t, int move) {
    Payload& from = *static_cast<Payload*>(source);
    new (destination) Payload(move ? std::exchange(from, Payload{}) : from);
}

/// Calls `QFCloseSupport.willClose` with the value at `index`. Its errors reach the caller.
void willClose(lua_State* L, int index);

}  // namespace qf::lua
