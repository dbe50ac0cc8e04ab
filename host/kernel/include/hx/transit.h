/* Transit: Lua values held outside any Lua state, on their way from one thread to another. */

#ifndef HX_TRANSIT_H
#define HX_TRANSIT_H

#include "hx/direct_object.h"

/** A reference-counted queue of values, safe to share between threads. */
typedef struct HxTransitQueue HxTransitQueue;
/** A queue that one thread is still filling. */
typedef HxTransitQueue HxTransitCargo;

HX_API HxTransitQueue* HxTransitQueue_createQueue(int reserved);
HX_API HxTransitCargo* HxTransitQueue_newCargo(void);
/* Drop a reference to a queue or cargo; NULL is ignored. The last one finalizes the direct objects left in it. */
HX_API void HxTransitQueue_release(HxTransitQueue* queue);
HX_API void HxTransitQueue_releaseSilent(HxTransitQueue* queue);

/** Pushes a Lua value that holds a reference of its own. */
HX_API void HxTransitQueue_pushQueue_L(lua_State* L, HxTransitQueue* queue);
/** Gives a new reference to the queue behind such a value, and raises for any other. */
HX_API HxTransitQueue* HxTransitQueue_checkRetainFromLua(lua_State* L, int index);

/** Appends the cargo's values and releases the cargo. */
HX_API void HxTransitQueue_enqueueAndReleaseCargo(HxTransitQueue* queue, HxTransitCargo* cargo);
/** Appends a copy of the value at `index`. Raises for functions, threads, cycles and objects that cannot be packed. */
HX_API void HxTransitQueue_enqueueToQueue(lua_State* L, int index, HxTransitQueue* queue);
/** Moves the oldest value onto the stack and gives 1, or gives 0 when there is none. It never waits: pass 0 and 0.0. */
HX_API int HxTransitQueue_dequeueToLuaState(lua_State* L, HxTransitQueue* queue, int wait, double seconds);

HX_API void HxTransitCargo_pushNil(HxTransitCargo* cargo);
HX_API void HxTransitCargo_pushBoolean(HxTransitCargo* cargo, int value);
HX_API void HxTransitCargo_pushNumber(HxTransitCargo* cargo, double value);
HX_API void HxTransitCargo_pushLightUserData(HxTransitCargo* cargo, void* pointer);
/** NULL is pushed as nil. */
HX_API void HxTransitCargo_pushString(HxTransitCargo* cargo, const char* text);
HX_API void HxTransitCargo_pushLString(HxTransitCargo* cargo, const char* bytes, size_t length);
/** Pushes a copy of `payload`, made by the class's copy function. */
HX_API void HxTransitCargo_pushDirectObject(HxTransitCargo* cargo, const HxDirectObjectClass* type, void* payload,
                                            int move);
/** Pushes the first value of `nested` (nil when it has none) and releases `nested`. */
HX_API void HxTransitCargo_pushCargo(HxTransitCargo* cargo, HxTransitCargo* nested);
/** Opens a table: the next `2 * pairs` values are its keys and values in turn. */
HX_API void HxTransitCargo_newTable(HxTransitCargo* cargo, int pairs);

typedef struct HxTransitCargoRecord {
    int32_t type; /* a LUA_T... code */
    int32_t boolean;
    double number;
    uint64_t stringLength;
    const char* stringBytes;
    /** A table's contents come between a record with its count and one with -1. An empty table is one record with 0. */
    int32_t pairCount;
} HxTransitCargoRecord;

typedef void (*HxTransitCargoVisitor)(void* context, const HxTransitCargoRecord* record);

/** Shows the values in order, and leaves them in the cargo. */
HX_API void HxTransitCargo_iterateCargo(HxTransitCargo* cargo, HxTransitCargoVisitor visit, void* context);

#endif
