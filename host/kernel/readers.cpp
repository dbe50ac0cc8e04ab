#include <cstring>

#include "hx/lua_support.h"

namespace {

const HxNamedInteger* rowNamedAt(lua_State* L, int index, const HxNamedIntegerTable& table) {
    const char* name = HxLua_toStringNoConvert(L, index);
    if (!name) return nullptr;
    for (const HxNamedInteger* row = table.rows; row->name; ++row) {
        if (std::strcmp(row->name, name) == 0) return row;
    }
    return nullptr;
}

}  // namespace

const char* HxLua_checkString(lua_State* L, int index) {
    luaL_checktype(L, index, LUA_TSTRING);
    return lua_tostring(L, index);
}

double HxLua_checkNumber(lua_State* L, int index) {
    luaL_checktype(L, index, LUA_TNUMBER);
    return lua_tonumber(L, index);
}

int64_t HxLua_checkInteger(lua_State* L, int index) {
    const double number = HxLua_checkNumber(L, index);
    luaL_argcheck(L, number >= -0x1p63 && number < 0x1p63, index, "number out of range");
    return static_cast<int64_t>(number);
}

HxBool HxLua_checkBoolean(lua_State* L, int index) {
    luaL_checktype(L, index, LUA_TBOOLEAN);
    return lua_toboolean(L, index) != 0;
}

void* HxLua_checkUserdata(lua_State* L, int index) {
    luaL_checktype(L, index, LUA_TUSERDATA);
    return lua_touserdata(L, index);
}

const char* HxLua_optString(lua_State* L, int index, const char* fallback) {
    return luaL_opt(L, HxLua_checkString, index, fallback);
}

int64_t HxLua_optInteger(lua_State* L, int index, int64_t fallback) {
    return luaL_opt(L, HxLua_checkInteger, index, fallback);
}

HxBool HxLua_optBoolean(lua_State* L, int index, HxBool fallback) {
    return luaL_opt(L, HxLua_checkBoolean, index, fallback);
}

int HxLua_type(lua_State* L, int index) {
    return lua_type(L, index);
}

HxBool HxLua_isNumberNoConvert(lua_State* L, int index) {
    return lua_type(L, index) == LUA_TNUMBER;
}

HxBool HxLua_isStringNoConvert(lua_State* L, int index) {
    return lua_type(L, index) == LUA_TSTRING;
}

const char* HxLua_toStringNoConvert(lua_State* L, int index) {
    return HxLua_isStringNoConvert(L, index) ? lua_tostring(L, index) : nullptr;
}

size_t HxLua_strlen(lua_State* L, int index) {
    return HxLua_isStringNoConvert(L, index) ? lua_objlen(L, index) : 0;
}

int64_t HxLua_optNamedInteger(lua_State* L, int index, const HxNamedIntegerTable* table, int64_t fallback) {
    if (lua_isnoneornil(L, index)) return fallback;
    if (const HxNamedInteger* row = rowNamedAt(L, index, *table)) return row->value;
    if (!HxLua_isStringNoConvert(L, index)) return luaL_typerror(L, index, table->typeName);
    return luaL_argerror(L, index, lua_pushfstring(L, "unknown %s '%s'", table->typeName, lua_tostring(L, index)));
}

int64_t HxLua_optNamedInteger_noThrow(lua_State* L, int index, const HxNamedIntegerTable* table, int64_t fallback) {
    const HxNamedInteger* row = rowNamedAt(L, index, *table);
    return row ? row->value : fallback;
}

void HxLua_pushNamedInteger(lua_State* L, int64_t value, const HxNamedIntegerTable* table) {
    for (const HxNamedInteger* row = table->rows; row->name; ++row) {
        if (row->value == value) return lua_pushstring(L, row->name);
    }
    lua_pushnumber(L, static_cast<double>(value));
}

int HxLua_loadChunkFromBuffer(lua_State* L, const void* bytes, size_t size, const char* name) {
    if (!bytes) {
        lua_pop(L, 1);
        return LUA_ERRRUN;
    }
    const int status = luaL_loadbuffer(L, static_cast<const char*>(bytes), size, name);
    lua_insert(L, -2);
    if (status == 0) {
        lua_setfenv(L, -2);
    } else {
        lua_pop(L, 1);
    }
    return status;
}
