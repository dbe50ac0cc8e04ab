/* Universes: Lua states that the kernel knows. Each belongs to one thread at a time. */

#ifndef HX_UNIVERSE_H
#define HX_UNIVERSE_H

#include "hx/runtime.h"

typedef struct HxLuaUniverse HxLuaUniverse;

/** Has `procedure` run in every host universe that is opened from now on, lower `order` first. */
HX_API void HxLuaState_addSetupProc(int order, const char* name, lua_CFunction procedure, int reserved);

/** Makes the host's main universe, as yet without a state. */
HX_API HxLuaUniverse* HxLuaUniverse_createMainUniverse(KrDebugger* debugger);
/** Gives it a state with the standard libraries, and runs the setup procedures. When one raises, that is reported on
 * standard error and the result is NULL. */
HX_API lua_State* HxLuaState_open(HxLuaUniverse* universe);

/** Makes a universe of a bare state: standard libraries, module search and `import`, but no setup procedures. On
 * failure the result is NULL and the state stays the caller's. */
HX_API HxLuaUniverse* HxLuaUniverse_attachToLuaState(lua_State* L, int reserved, KrDebugger* debugger,
                                                     const char* name);

/** Closes the state and frees the universe. NULL is ignored. */
HX_API void HxLuaUniverse_close(HxLuaUniverse* universe);

/** The universe of a state or of any of its coroutines; NULL for a bare state. */
HX_API HxLuaUniverse* HxLuaState_getUniverse(lua_State* L);
HX_API HxBool HxLuaState_isMainUniverse(lua_State* L);

/** From now on `require` in every universe looks in `scriptFolder`, along LUA_PATH, then in `toolkitFolder`; either
 * folder may be NULL. A module name that begins with "/" is the file's path less ".lua". This search does not use
 * `package.path`, which starts empty; native modules are found along LUA_CPATH. */
HX_API void HxLua_setModuleFolders(const char* scriptFolder, const char* toolkitFolder);

#endif
