/* How Lua code finds what the library and its namespaces offer: native modules and built-in chunks. */

#ifndef QUENDAL_PACKAGES_H
#define QUENDAL_PACKAGES_H

#include "quendal/export.h"

struct luaL_Reg;

/* Registration. Safe on any thread; universes that are prepared afterwards see the result. */

/** Adds native modules, {name, opener} up to a NULL name. The list is not copied, so it must last as long as the
 * process. Of two lists that name the same module, the one added first wins. */
QF_API void ksl_addPackageLoaders(const struct luaL_Reg* loaders);

typedef struct ksl_InitStep {
    const char* name;
    int (*fn)(struct lua_State* L);
} ksl_InitStep;

/** Adds steps, up to a NULL name, to the preparation of a universe. The list is not copied. Newer lists run first. */
QF_API void ksl_addInitSteps(const ksl_InitStep* steps);

/** Makes the chunks of `libNAME.so`, beside this library, available to `require`. A name with a dot is the file's whole
 * name, and "main" is this library. A missing file is harmless. Of two chunks of one name, the later file's wins. */
QF_API void QFLuaPackage_registerNamespace(const char* name);
/** The same, under its other name. */
QF_API void ksl_addPackageNamed(const char* name);

/* Preparing a universe, on its own thread. Both empty the stack, and raise what a step raises. */

/** Protects the globals, so that assigning a new one is ignored; runs the steps; puts the loader of built-in chunks
 * first in `package.loaders`; and fills `package.preload`. */
QF_API void ksl_prepareUniverse(struct lua_State* L);
/** The same for a universe of the host: no protection, and the loader is also the global `QFCore_resourceLoader`. */
QF_API void QFCore_addNativeSupport(struct lua_State* L);
/** Puts an opener of every native module into `package.preload`, which it makes when that is not a table. A module
 * that is already there is replaced. The stack is as before. */
QF_API void ksl_fillPreload(struct lua_State* L);

/* Built-in chunks. */

/** Pushes the chunk of a name such as "Info.lua" and gives 0. Without such a chunk it pushes nil and gives 2; one that
 * does not load leaves the message and gives Lua's status. */
QF_API int QFLuaPackage_loadLuaAsResource(struct lua_State* L, const char* name);
/** Shows the name of every chunk, in ascending byte order. A name lasts only for its call. */
QF_API void QFLuaPackage_iterateLuaResources(void (*callback)(const char* name, void* context), void* context);

/** Requires, protected, the module whose name is `fileName` up to its last dot. Gives the status of that call, and
 * leaves the module or the error on the stack. */
QF_API int QFCore_loadFile(struct lua_State* L, const char* fileName);

/** One chunk that a file carries. Its name is in upper case, with '$' before each letter that is a capital in the
 * chunk's name: "$INFO.LUA" is "Info.lua". */
typedef struct QFLuaResource {
    const char* name;
    const unsigned char* bytes;
    size_t size;
} QFLuaResource;

/** What each file that carries chunks exports for itself: its table, ended by a NULL name. The CMake function
 * `quendal_lua_resources` writes the definition. */
QF_API const QFLuaResource* QFLuaPackage_resourceTable(void);

#endif
