/* Direct objects: native records that Lua sees as userdata with methods. */

#ifndef HX_DIRECT_OBJECT_H
#define HX_DIRECT_OBJECT_H

#include "hx/base.h"

/** Called with self, already checked to be of the class, at index 1. A `std::exception` becomes a Lua error. */
typedef int (*HxDirectObjectFunction)(void* payload, lua_State* L);

/** Fills the zeroed `destination` from `source`. With `move` set, the source gives up what it holds. */
typedef void (*HxDirectObjectCopy)(void* destination, void* source, size_t size, int move);

typedef struct HxDirectObjectMethod {
    const char* name;
    HxDirectObjectFunction function;
} HxDirectObjectMethod;

/** Describes a class. The record's address is its identity, so it lives as long as the process. */
typedef struct HxDirectObjectClass {
    const void* reserved;
    const char* name;
    size_t payloadSize;
    lua_CFunction reservedFunction;
    /** Optional. Gets the class, which is also at index 1 before the arguments, and makes the object itself. */
    HxDirectObjectFunction constructor;
    /** Optional. Only objects with a copy function can leave their universe. */
    HxDirectObjectCopy copy;
    /** Ended by a NULL name. Names that begin with "__" are metamethods. */
    const HxDirectObjectMethod* methods;
    /** Optional read-only fields, ended by a NULL name. Each function pushes its value. */
    const HxDirectObjectMethod* properties;
} HxDirectObjectClass;

/** Pushes a new object and gives its zero-filled payload. */
HX_API void* HxDirectObject_checkPushAllocToLua(lua_State* L, const HxDirectObjectClass* type);
/** Pushes a function that calls the class's constructor. */
HX_API void HxDirectObject_checkPushClassToLua(lua_State* L, const HxDirectObjectClass* type);

/* The payload of an object of the class. For any other value the first raises, and the others give NULL. */
HX_API void* HxDirectObject_checkFromLua(lua_State* L, int index, const HxDirectObjectClass* type);
HX_API void* HxDirectObject_fromLua(lua_State* L, int index, const HxDirectObjectClass* type);
HX_API void* HxDirectObject_optFromLua(lua_State* L, int index, const HxDirectObjectClass* type, int reserved);

/** Tells a kernel that counts live objects that this one was closed before its collection. This one counts none. */
HX_API void HxDirectObject_predecrementCount(lua_State* L, int index);

/** The copy function of a payload of plain bytes. */
HX_API void HxDirectObject_memcpy(void* destination, void* source, size_t size, int move);

/** Gives the packed size of the value, 0 when it cannot be packed. With a `buffer` of that size, aligned for a pointer,
 * it also copies the object there; the caller then owes one `HxDirectObject_finalizePacked`. */
HX_API size_t HxDirectObject_packFromLua(lua_State* L, int index, void* buffer, int move);
/** Pushes a new copy of the packed object. */
HX_API void HxDirectObject_unpack(void* packed, lua_State* L);
/** Runs the packed object's `__gc`, on any thread. The buffer stays the caller's. */
HX_API void HxDirectObject_finalizePacked(void* packed);

#endif
