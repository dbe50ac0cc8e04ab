/* The process-wide store of capability texts and filter chains. Safe on any thread. */

#ifndef QUENDAL_CAPABILITIES_H
#define QUENDAL_CAPABILITIES_H

#include "quendal/export.h"

/** A NULL value removes the key. Gives 1, or 0 for a NULL key. */
QF_API int QFCapabilities_setCapability(const char* key, const char* value);

/** The value or NULL. The text is the store's own, and lasts until any thread changes or removes the key. */
QF_API const char* QFCapabilities_getCapability(const char* key);

/** Adds the Lua function "Module.function" to the key's chain. A known `filterId` keeps its place in the chain, and a
 * NULL name switches it off. Gives 1, or 0 for a NULL key or id and for a name without a dot. */
QF_API int QFCapabilities_addFilter(const char* key, const char* filterId, const char* functionName);

/** Opens the Lua module `QFCapabilitiesImp`. */
QF_API int QFCapabilitiesImp_createNamespace(struct lua_State* L);

#endif
