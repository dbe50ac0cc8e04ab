#include "core/lua/memory_pressure.h"

#include <new>

#include "core/lua/binding/registry.h"
#include "quendal/lua_support.h"

namespace qf::lua {
namespace {

constexpr uint64_t kKilobytesPerCollection = 50000;

struct Pressure {
    uint64_t kilobytes = 0;
    void (*relieve)(lua_State*) = nullptr;
};

Pressure& pressureOf(lua_State* L) {
    static RegistryKey key;
    if (auto* known = registeredPointer<Pressure>(L, &key)) return *known;
    auto* pressure = new (lua_newuserdata(L, sizeof(Pressure))) Pressure;
    setRegistered(L, &key);
    return *pressure;
}

}  // namespace

void setMemoryPressureHandler(lua_State* L, void (*relieve)(lua_State*)) {
    pressureOf(L).relieve = relieve;
}

void addMemoryPressure(lua_State* L, uint64_t bytes) {
    Pressure& pressure = pressureOf(L);
    pressure.kilobytes += (bytes + 1023) / 1024;
    if (pressure.kilobytes < kKilobytesPerCollection) return;
    pressure.kilobytes = 0;
    if (pressure.relieve) pressure.relieve(L);
}

}  // namespace qf::lua

void ksl_adjustMemoryPressure(lua_State* L, int bytes) {
    if (bytes > 0) qf::lua::addMemoryPressure(L, static_cast<uint64_t>(bytes));
}
