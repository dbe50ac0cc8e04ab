/* Lua proxies for native objects that count their own references.
 *
 * A universe has at most one proxy for an object. It holds one retention until it is closed or collected, and can
 * travel in transit data. Each function works on the thread that owns its state and may raise a Lua error. */

#ifndef QUENDAL_RC_OBJECT_H
#define QUENDAL_RC_OBJECT_H

#include "quendal/export.h"

struct luaL_Reg;
typedef struct QFLuaRCObjectClass QFLuaRCObjectClass;

/** Retains (`delta` 1) or releases (-1) the object. Any thread may call it. */
typedef void (*QFLuaRCObjectRetention)(const QFLuaRCObjectClass* type, void* object, int delta);

/** The record's address is its identity, so it lives as long as the process. */
struct QFLuaRCObjectClass {
    const char* name;
    QFLuaRCObjectRetention retention;
    /** Optional, ended by a NULL name. Names that begin with "__" are metamethods. Every proxy also has `close` and
     * `proxyHasBeenOrWillBeClosed`. */
    const struct luaL_Reg* methods;
};

typedef struct QFLuaRCObjectDesc {
    const QFLuaRCObjectClass* type;
    void* object;
    /** For whoever pushes the proxy. A proxy keeps its first. */
    void* extra;
} QFLuaRCObjectDesc;

/** For an object whose first word points to a function table with `AddRef` second and `Release` third. */
QF_API void QFLuaRCObjectRetention_COM(const QFLuaRCObjectClass* type, void* object, int delta);

QF_API void qflrco_retainRCObjectForObjectDesc(const QFLuaRCObjectDesc* desc);
QF_API void qflrco_releaseRCObjectForObjectDesc(const QFLuaRCObjectDesc* desc);

/** Pushes the object's proxy, made when there is none; nil for a NULL object. */
QF_API void qflrco_pushRCObjectProxy(struct lua_State* L, const QFLuaRCObjectClass* type, void* object, void* extra);
QF_API void qflrco_pushRCObjectProxyForObjectDesc(struct lua_State* L, const QFLuaRCObjectDesc* desc);
/** The same, but takes over a reference of the caller's. Gives `object`. */
QF_API void* qflrco_pushRCObjectProxyAssumingOwnership(struct lua_State* L, const QFLuaRCObjectClass* type,
                                                       void* object, void* extra);
/** Pushes the proxy and gives 1, or pushes nothing and gives 0. */
QF_API int qflrco_pushRCObjectProxyIfExists(struct lua_State* L, const QFLuaRCObjectClass* type, void* object);

/** Whether the value is a live proxy; if so, `*desc` describes its object. */
QF_API bool qflrco_isTransitableRCObject(struct lua_State* L, int index, QFLuaRCObjectDesc* desc);

/* The object of a live proxy of exactly this class, borrowed. For any other value the first gives NULL and the second
 * raises. */
QF_API void* qflrco_toTempRCObject(struct lua_State* L, int index, const QFLuaRCObjectClass* type);
QF_API void* qflrco_checkTempRCObject(struct lua_State* L, int index, const QFLuaRCObjectClass* type);

/** Calls `close` of a live proxy of this class, protected. False for any other value, and when `close` raises. */
QF_API bool qflrco_closeRCObject(struct lua_State* L, int index, const QFLuaRCObjectClass* type);

/* Links: Lua values that a live proxy keeps until it is closed. Any other value at `index` raises.
 * A getter pushes the value or nil; a setter pops the value, and nil removes the link. The first pair also pops the
 * key, which is pushed before the value. */

QF_API void qflrco_getRCObjectLink(struct lua_State* L, int index);
QF_API void qflrco_setRCObjectLink(struct lua_State* L, int index);
QF_API void qflrco_getRCObjectLinkAtIndex(struct lua_State* L, int index, int key);
QF_API void qflrco_setRCObjectLinkAtIndex(struct lua_State* L, int index, int key);
QF_API void qflrco_getRCObjectLinkAtName(struct lua_State* L, int index, const char* name);
QF_API void qflrco_setRCObjectLinkAtName(struct lua_State* L, int index, const char* name);

#endif
