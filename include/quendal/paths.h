/* Path texts and standard folders. Safe on any thread. */

#ifndef QUENDAL_PATHS_H
#define QUENDAL_PATHS_H

#include "quendal/export.h"

/** The Lua functions `getStandardFilePath`, `child` and `leafName` of the module KSPathUtilsImp. */
QF_API int getStandardFilePath_L(struct lua_State* L);
QF_API int child_L(struct lua_State* L);
QF_API int leafName_L(struct lua_State* L);

#ifdef __cplusplus

#include <string>

/**
 * Puts the standard folder `key` in `out`; `local` chooses the local application data over the roaming.
 * A folder that cannot be had empties `out`, and an unknown key leaves it alone.
 */
QF_EXPORT void KSPathUtilsWin_getStandardFilePath(const std::u16string& key, std::u16string& out, bool local);

#endif

#endif
