/* Helpers for native Lua functions. Each works on the thread that owns its state and may raise a Lua error.
 * A `key` is the address of any object of the caller's that is not const. */

#ifndef QUENDAL_LUA_SUPPORT_H
#define QUENDAL_LUA_SUPPORT_H

#include <lua.h>
#include <stdarg.h>

#include "quendal/export.h"

/** Makes an index that counts from the top absolute (0 when it is below the stack); other indices stay. */
QF_API int ksl_normalize(lua_State* L, int index);

/* Values cached in the registry. */

/** Pushes the cached value and gives 1, or pushes nothing and gives 0. */
QF_API int ksl_fetchCached(lua_State* L, const void* key);
/** Caches the top value and leaves it there. */
QF_API void ksl_cacheStackTop(lua_State* L, const void* key);
QF_API void ksl_pushCachedCFunction(lua_State* L, const void* key, lua_CFunction function);
/** Pushes `require(package)[function]`, looked up once. Raises when there is no such field. */
QF_API void ksl_pushCachedLuaFunction(lua_State* L, const void* key, const char* package, const char* function);

/* Each of these pushes the table under `key` in the table at `tableIndex`, made on first use; a result of 1 says that
 * it is new. */

QF_API int ksl_pushOrCreateTable(lua_State* L, int tableIndex, const void* key);
QF_API int ksl_pushOrCreateFullyWeakTable(lua_State* L, int tableIndex, const void* key);
/** `index` and `mode` become `__index` and `__mode`; either may be NULL. */
QF_API int ksl_pushOrCreateTableWithIndexMetamethodAndMode(lua_State* L, int tableIndex, const void* key,
                                                           lua_CFunction index, const char* mode);
typedef void (*ksl_TableConstructor)(lua_State* L, int newTableIndex, const void* key);
QF_API void ksl_pushOrConstructTableForInfo(lua_State* L, int tableIndex, const void* key,
                                            ksl_TableConstructor constructor);

/** Makes keys and values of the table on top weak. */
QF_API void ksl_tableSetFullyWeakMetatable(lua_State* L);

/* These give the metatable at `index` a fixed text, formatted as by `lua_pushfstring`: as the result of `__tostring`,
 * as `__metatable`, or as both. */

QF_API void setToStringAndProtectv(lua_State* L, int index, int setToString, int protect, const char* format,
                                   va_list arguments);
QF_API void ksl_setToStringMetamethodAndProtectMetatablev(lua_State* L, int index, const char* format,
                                                          va_list arguments);
QF_API void ksl_setToStringMetamethodAndProtectMetatablef(lua_State* L, int index, const char* format, ...);
QF_API void ksl_setToStringMetamethodv(lua_State* L, int index, const char* format, va_list arguments);
QF_API void ksl_setToStringMetamethodf(lua_State* L, int index, const char* format, ...);
QF_API void ksl_protectMetatablev(lua_State* L, int index, const char* format, va_list arguments);
QF_API void ksl_protectMetatablef(lua_State* L, int index, const char* format, ...);

/** Replaces the top value by a function that returns it. */
QF_API void ksl_pushConstantFunction(lua_State* L);
/** Inside an `__index` function: stores the top value under the key that was asked for, and leaves it on top. */
QF_API void ksl_indexMetamethodStoreValue(lua_State* L);

/** Calls `require(package)[function]` with the top `argumentCount` values, protected, and gives Lua's status. When the
 * function cannot be had, the message is pushed above the arguments. */
QF_API int ksl_requireAndPcall(lua_State* L, const char* package, const char* function, int argumentCount,
                               int resultCount);

/* Texts for people. */

/** Replaces the value by its `tostring` text and gives that. When there is none, the value stays. */
QF_API const char* ksl_toString(lua_State* L, int index);
/** Pushes and gives one line that describes the value. */
QF_API const char* ksl_toStringForDebug(lua_State* L, int index);
/** Pushes and gives such a line for each slot, from the top down. */
QF_API const char* ksl_stackToString(lua_State* L);

/* Cancellation, signalled by a Lua error. */

QF_API int ksl_throwCancelError(lua_State* L);
QF_API int ksl_isCancelError(lua_State* L, int index);

/** Reports native memory that a Lua object keeps alive. For every 50,000 KB a Lua processor collects when idle. */
QF_API void ksl_adjustMemoryPressure(lua_State* L, int bytes);

#endif
