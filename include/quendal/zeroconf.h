/* DNS-SD service discovery. */

#ifndef QUENDAL_ZEROCONF_H
#define QUENDAL_ZEROCONF_H

#include "quendal/export.h"

/** Opens the Lua module `QFBonjourImpRx_native`, which the namespace "QFWeb" also offers to `require`. */
QF_API int luaopen_QFBonjourImpRx_native(struct lua_State* L);

#endif
