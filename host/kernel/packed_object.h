#pragma once

#include <memory>

#include "hx/direct_object.h"

namespace hx {

/// Owns a direct object that is in no Lua state.
class PackedObject {
public:
    /// Copies `payload` with the class's copy function.
    PackedObject(const HxDirectObjectClass& type, void* payload, bool move);

    /// Hands the object to `L` and is empty afterwards.
    void moveTo(lua_State* L);

private:
    struct Finalize {
        void operator()(void* packed) const;
    };
    std::unique_ptr<void, Finalize> packed_;
};

/// The class of the value at `index`, if that is a direct object.
const HxDirectObjectClass* classAt(lua_State* L, int index);

}  // namespace hx
