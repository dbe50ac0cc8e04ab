#pragma once

#include <string>
#include <variant>
#include <vector>

#include "hx/transit.h"
#include "packed_object.h"

namespace hx {

/// A Lua value that belongs to no state.
struct TransitValue {
    /// Keys and values in turn.
    using Table = std::vector<TransitValue>;

    /// Copies the value at `index`, or raises.
    static TransitValue read(lua_State* L, int index);

    /// Pushes the value, which gives up its direct objects.
    void moveTo(lua_State* L);

    void show(HxTransitCargoVisitor visit, void* context) const;

    std::variant<std::monostate, bool, double, void*, std::string, Table, PackedObject> content;
};

}  // namespace hx
