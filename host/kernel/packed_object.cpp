#include "packed_object.h"

#include <cstring>

namespace hx {
namespace {

/// The start of packed bytes. The payload follows it.
struct Packed {
    const HxDirectObjectClass* type;

    void* payload() { return this + 1; }
};

size_t packedSize(const HxDirectObjectClass& type) {
    return sizeof(Packed) + type.payloadSize;
}

void pack(const HxDirectObjectClass& type, void* payload, void* buffer, int move) {
    std::memset(buffer, 0, packedSize(type));
    type.copy((new (buffer) Packed{&type})->payload(), payload, type.payloadSize, move);
}

void relocateTo(lua_State* L, Packed& packed) {
    std::memcpy(HxDirectObject_checkPushAllocToLua(L, packed.type), packed.payload(), packed.type->payloadSize);
}

bool hasFinalizer(const HxDirectObjectClass& type) {
    for (const HxDirectObjectMethod* method = type.methods; method && method->name; ++method) {
        if (std::strcmp(method->name, "__gc") == 0) return true;
    }
    return false;
}

}  // namespace

PackedObject::PackedObject(const HxDirectObjectClass& type, void* payload, bool move) {
    void* buffer = operator new(packedSize(type));
    pack(type, payload, buffer, move);
    packed_.reset(buffer);
}

void PackedObject::moveTo(lua_State* L) {
    relocateTo(L, *static_cast<Packed*>(packed_.get()));
    operator delete(packed_.release());
}

void PackedObject::Finalize::operator()(void* packed) const {
    HxDirectObject_finalizePacked(packed);
    operator delete(packed);
}

}  // namespace hx

void HxDirectObject_memcpy(void* destination, void* source, size_t size, int) {
    std::memcpy(destination, source, size);
}

size_t HxDirectObject_packFromLua(lua_State* L, int index, void* buffer, int move) {
    const HxDirectObjectClass* type = hx::classAt(L, index);
    if (!type || !type->copy) return 0;
    if (buffer) hx::pack(*type, lua_touserdata(L, index), buffer, move);
    return hx::packedSize(*type);
}

void HxDirectObject_unpack(void* packed, lua_State* L) {
    auto& object = *static_cast<hx::Packed*>(packed);
    void* payload = HxDirectObject_checkPushAllocToLua(L, object.type);
    object.type->copy(payload, object.payload(), object.type->payloadSize, 0);
}

void HxDirectObject_finalizePacked(void* packed) {
    if (!hx::hasFinalizer(*static_cast<hx::Packed*>(packed)->type)) return;

    // A finalizer expects a Lua state with its object at index 1, so the object ends its life in a state of its own.
    lua_State* L = luaL_newstate();
    if (!L) return;
    const lua_CFunction adopt = [](lua_State* state) {
        hx::relocateTo(state, *static_cast<hx::Packed*>(lua_touserdata(state, 1)));
        return 0;
    };
    lua_cpcall(L, adopt, packed);
    lua_close(L);
}
