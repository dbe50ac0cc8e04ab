#pragma once

#include <hx/transit.h>

#include <optional>
#include <string_view>
#include <type_traits>

#include "base/handle.h"

namespace qf::lua {

using TransitQueue = Handle<HxTransitQueue, HxTransitQueue_releaseSilent>;

/// Lua values that are put together on a thread without a Lua state.
///
///     Cargo().table(2).field("code", 5).field("message", text)
class Cargo {
public:
    Cargo() : cargo_(HxTransitQueue_newCargo()) {}

    /// A cargo of one value.
    template <class Value>
    static Cargo of(Value&& value) {
        return Cargo().add(std::forward<Value>(value));
    }

    /// Takes over a cargo of the caller's.
    static Cargo adopt(HxTransitCargo* cargo) { return Cargo(cargo); }

    /// Adds nil, a boolean, a number, a text, another cargo's value, or an optional one of these.
    template <class Value>
    Cargo&& add(Value&& value) {
        push(std::forward<Value>(value));
        return std::move(*this);
    }

    /// Opens a table, which the next `pairs` keys and values fill.
    Cargo&& table(int pairs) {
        HxTransitCargo_newTable(get(), pairs);
        return std::move(*this);
    }

    template <class Key, class Value>
    Cargo&& field(const Key& key, Value&& value) {
        return add(key).add(std::forward<Value>(value));
    }

    /// Adds a direct object, whose payload moves into the cargo.
    template <class Payload>
    Cargo&& object(const HxDirectObjectClass* type, Payload payload) {
        HxTransitCargo_pushDirectObject(get(), type, &payload, 1);
        return std::move(*this);
    }

    HxTransitCargo* get() const { return cargo_.get(); }

    /// Gives the cargo to the caller.
    [[nodiscard]] HxTransitCargo* leak() { return cargo_.release(); }

private:
    explicit Cargo(HxTransitCargo* cargo) : cargo_(cargo) {}

    void push(std::nullptr_t) { HxTransitCargo_pushNil(get()); }
    void push(const char* text) { HxTransitCargo_pushString(get(), text); }
    void push(std::string_view text) { HxTransitCargo_pushLString(get(), text.data(), text.size()); }
    void push(Cargo&& nested) { HxTransitCargo_pushCargo(get(), nested.leak()); }

    template <class Number>
    requires std::is_arithmetic_v<Number>
    void push(Number value) {
        if constexpr (std::is_same_v<Number, bool>) {
            HxTransitCargo_pushBoolean(get(), value);
        } else {
            HxTransitCargo_pushNumber(get(), static_cast<double>(value));
        }
    }

    template <class T>
    void push(const std::optional<T>& value) {
        value ? push(*value) : push(nullptr);
    }

    TransitQueue cargo_;
};

}  // namespace qf::lua
