/* Argument readers, errors and diagnostic output for native Lua functions. */

#ifndef HX_LUA_SUPPORT_H
#define HX_LUA_SUPPORT_H

#include "hx/base.h"

/* The readers convert nothing: a value of another type raises the standard argument error. The `opt` forms give their
 * default for nil or no value. */
HX_API const char* HxLua_checkString(lua_State* L, int index);
HX_API double HxLua_checkNumber(lua_State* L, int index);
/** Drops a fraction; NaN and numbers beyond 64 bits raise. */
HX_API int64_t HxLua_checkInteger(lua_State* L, int index);
HX_API HxBool HxLua_checkBoolean(lua_State* L, int index);
HX_API void* HxLua_checkUserdata(lua_State* L, int index);
HX_API const char* HxLua_optString(lua_State* L, int index, const char* fallback);
HX_API int64_t HxLua_optInteger(lua_State* L, int index, int64_t fallback);
HX_API HxBool HxLua_optBoolean(lua_State* L, int index, HxBool fallback);

HX_API int HxLua_type(lua_State* L, int index);
HX_API HxBool HxLua_isNumberNoConvert(lua_State* L, int index);
HX_API HxBool HxLua_isStringNoConvert(lua_State* L, int index);
/** NULL, and length 0, for anything but a string. */
HX_API const char* HxLua_toStringNoConvert(lua_State* L, int index);
HX_API size_t HxLua_strlen(lua_State* L, int index);

typedef struct HxNamedInteger {
    const char* name;
    int64_t value;
} HxNamedInteger;

typedef struct HxNamedIntegerTable {
    const char* typeName;
    const HxNamedInteger* rows; /* ended by a NULL name */
} HxNamedIntegerTable;

/** Raises for a value that is not one of the table's names. */
HX_API int64_t HxLua_optNamedInteger(lua_State* L, int index, const HxNamedIntegerTable* table, int64_t fallback);
/** Gives the default for such a value too. */
HX_API int64_t HxLua_optNamedInteger_noThrow(lua_State* L, int index, const HxNamedIntegerTable* table,
                                             int64_t fallback);
/** Pushes the value's name, or the number when it has none. */
HX_API void HxLua_pushNamedInteger(lua_State* L, int64_t value, const HxNamedIntegerTable* table);

/* Both raise a Lua error of exactly that text, with no position before it. */
HX_API HX_NORETURN HX_PRINTF(2) void HxLua_errorText(lua_State* L, const char* format, ...);
HX_API HX_NORETURN void HxLua_throwProgramError(lua_State* L, const char* text);

/* For code without a Lua state: these throw `std::logic_error` and `std::bad_alloc`, which become Lua errors where a
 * native function returns to Lua. */
HX_API HX_NORETURN void HxThrowProgramError(const char* text);
HX_API HX_NORETURN void HxThrowInsufficientMemory(void);

/* Diagnostics, all written to standard error. */
HX_API HX_PRINTF(1) void HxLua_printf(const char* format, ...);
HX_API HX_PRINTF(2) void HxLua_dprintf(lua_State* L, const char* format, ...);
HX_API int HxLua_debugPrint_L(lua_State* L);
HX_API void HxLua_dumpStack(lua_State* L, const char* label);
HX_API void HxLua_dumpTraceback(lua_State* L, const char* label);
HX_API void HxLua_dumpTracebackSkippingLevels(lua_State* L, const char* label, int levels);

/** Replaces the environment table on top of the stack by the chunk and gives 0. A chunk that does not load leaves the
 * message there and gives Lua's status; without bytes, nothing is left and the result is 2. */
HX_API int HxLua_loadChunkFromBuffer(lua_State* L, const void* bytes, size_t size, const char* name);

#endif
