// Metamethods that every kind of native object needs.

#include "quendal/lua_support.h"

namespace {

int returnUpvalue_L(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    return 1;
}

}  // namespace

void ksl_pushConstantFunction(lua_State* L) {
    lua_pushcclosure(L, returnUpvalue_L, 1);
}

void ksl_indexMetamethodStoreValue(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -2);
    lua_rawset(L, 1);
}

void setToStringAndProtectv(lua_State* L, int index, int setToString, int protect, const char* format,
                            va_list arguments) {
    const int metatable = ksl_normalize(L, index);
    lua_pushvfstring(L, format, arguments);
    if (setToString) {
        lua_pushvalue(L, -1);
        ksl_pushConstantFunction(L);
        lua_setfield(L, metatable, "__tostring");
    }
    if (protect) {
        lua_pushvalue(L, -1);
        lua_setfield(L, metatable, "__metatable");
    }
    lua_pop(L, 1);
}

void ksl_setToStringMetamethodAndProtectMetatablev(lua_State* L, int index, const char* format, va_list arguments) {
    setToStringAndProtectv(L, index, true, true, format, arguments);
}

void ksl_setToStringMetamethodv(lua_State* L, int index, const char* format, va_list arguments) {
    setToStringAndProtectv(L, index, true, false, format, arguments);
}

void ksl_protectMetatablev(lua_State* L, int index, const char* format, va_list arguments) {
    setToStringAndProtectv(L, index, false, true, format, arguments);
}

void ksl_setToStringMetamethodAndProtectMetatablef(lua_State* L, int index, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    ksl_setToStringMetamethodAndProtectMetatablev(L, index, format, arguments);
    va_end(arguments);
}

void ksl_setToStringMetamethodf(lua_State* L, int index, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    ksl_setToStringMetamethodv(L, index, format, arguments);
    va_end(arguments);
}

void ksl_protectMetatablef(lua_State* L, int index, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    ksl_protectMetatablev(L, index, format, arguments);
    va_end(arguments);
}
