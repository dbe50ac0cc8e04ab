// Lua values and stacks as text for people.

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/lua/binding/values.h"
#include "quendal/lua_support.h"

using namespace qf;

namespace {

constexpr int kSlotsNeeded = 5;

/// What a debugger passes for a state pointer that was never set.
constexpr uintptr_t kUnsetState = 0x43300000;

const char* pushAddress(lua_State* L, int index, const char* kind) {
    const auto lowBits = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(lua_topointer(L, index)));
    char text[50];
    std::snprintf(text, sizeof text, "(%s: 0x%lx)", kind, static_cast<unsigned long>(lowBits));
    return lua_pushfstring(L, "%s", text);
}

const char* pushTableText(lua_State* L, int index) {
    lua_pushvalue(L, index);
    const char* text = lua_pushfstring(L, "(table: %s)", ksl_toString(L, -1));
    lua_remove(L, -2);
    return text;
}

}  // namespace

const char* ksl_toString(lua_State* L, int index) {
    const int slot = ksl_normalize(L, index);
    if (lua_type(L, slot) == LUA_TSTRING) return lua_tostring(L, slot);

    const lua::StackGuard guard(L);
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, slot);
    if (lua_pcall(L, 1, 1, 0) != 0) return "(error calling tostring())";
    if (lua_type(L, -1) != LUA_TSTRING) return "nil";
    lua_replace(L, slot);
    return lua_tostring(L, slot);
}

const char* ksl_toStringForDebug(lua_State* L, int index) {
    if (!lua_checkstack(L, kSlotsNeeded)) return "ksl_toStringForDebug: can not acquire enough stack space";
    const int slot = ksl_normalize(L, index);
    switch (slot >= 1 && slot <= lua_gettop(L) ? lua_type(L, slot) : LUA_TNONE) {
        case LUA_TNONE: return lua_pushfstring(L, "none");
        case LUA_TNIL: return lua_pushfstring(L, "nil");
        case LUA_TBOOLEAN: return lua_pushfstring(L, lua_toboolean(L, slot) ? "true" : "false");
        case LUA_TLIGHTUSERDATA: return pushAddress(L, slot, "light userdata");
        case LUA_TNUMBER: return lua_pushfstring(L, "%f", lua_tonumber(L, slot));
        case LUA_TSTRING: return lua_pushfstring(L, "\"%s\"", lua_tostring(L, slot));
        case LUA_TTABLE: return pushTableText(L, slot);
        case LUA_TFUNCTION: return lua_pushfstring(L, "(function)");
        case LUA_TUSERDATA: return pushAddress(L, slot, "userdata");
        case LUA_TTHREAD: return pushAddress(L, slot, "thread");
        default: return lua_pushfstring(L, "(unknown type)");
    }
}

const char* ksl_stackToString(lua_State* L) {
    if (!L || reinterpret_cast<uintptr_t>(L) == kUnsetState) return "invalid Lua state";
    if (!lua_checkstack(L, kSlotsNeeded)) return "ksl_stackToString: can not acquire enough stack space";

    std::string text;
    for (int index = lua_gettop(L); index > 0; --index) {
        const lua::StackGuard guard(L);
        text += index < 10 ? "  " : index < 100 ? " " : "";
        text += std::to_string(index) + ") " + ksl_toStringForDebug(L, index);
        if (index > 1) text += '\n';
    }
    lua::push(L, text);
    return lua_tostring(L, -1);
}
