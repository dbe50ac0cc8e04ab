/* Transit data: Lua values on their way from one universe of this process to another.
 *
 * Plain values are copied. KSData blobs, object proxies and direct objects that can be packed travel by reference, and
 * the data keeps them alive. It never changes, so any number of threads may unpack it, any number of times.
 *
 * What a Lua processor sends, in requests and in responses, is such a data. Its bytes are no BLONDE stream, so
 * `blonde_decode_c` cannot read them: native code unpacks the values into a Lua state of its own, which may be a fresh
 * `luaL_newstate()` used on that thread only. What native code sends a Lua processor may be a plain BLONDE stream of
 * the values, from blonde.h. */

#ifndef QUENDAL_TRANSIT_DATA_H
#define QUENDAL_TRANSIT_DATA_H

#include "quendal/messaging.h"

/** A data of the values from `firstIndex` to the top, which stay on the stack. Raises for one that cannot travel. */
QF_API QFMessaging_Data* QFLuaTransitData_createFromLuaState(struct lua_State* L, int firstIndex);

/** Pushes the values and gives their number; may raise. A data of any other kind is read as a plain BLONDE stream, and
 * gives no values and no error when it is none. */
QF_API int QFLuaTransitData_unpackToLuaState(QFMessaging_Data* data, struct lua_State* L);

QF_API bool QFLuaTransitData_isValidTransitData(const QFMessaging_Data* data);

#endif
