/* Lua message processors: running native functions inside a processor's universe, from any thread. */

#ifndef QUENDAL_LUA_PROCESSOR_H
#define QUENDAL_LUA_PROCESSOR_H

#include <lua.h>

#include "quendal/messaging.h"

/** The handler of a Lua processor. */
typedef struct QFLuaMessagingProcessor_Context QFLuaMessagingProcessor_Context;

enum {
    QFLuaMessagingProcessor_ArgumentKind_none = 0,
    QFLuaMessagingProcessor_ArgumentKind_lightUserdata = 1,
    QFLuaMessagingProcessor_ArgumentKind_data = 2
};

/** A function, and what it finds at index 1. */
typedef struct QFLuaMessagingProcessor_FunctionRecord {
    lua_CFunction fn;
    uint32_t argumentKind;
    void* lightUserdata;
    /** For a light userdata; may be NULL. Runs exactly once: after `fn`, or when the record is refused or dropped. */
    void (*cleanup)(void* lightUserdata);
    /** For a data, which `fn` sees as a KSData. The record holds one reference. */
    QFMessaging_Data* data;
} QFLuaMessagingProcessor_FunctionRecord;

/* Each of these queues a function at `processor`, before the waiting messages when `atFront` is not 0, and gives false
 * when the processor is NULL or closing. An error that the function raises is reported on standard error. */

/** Copies the record and takes over what it holds. */
QF_API bool QFLuaMessagingProcessor_scheduleFunctionRecord(QFMessaging_Processor* processor, int atFront,
                                                           const QFLuaMessagingProcessor_FunctionRecord* record);
QF_API bool QFLuaMessagingProcessor_scheduleFunctionInLuaState(QFMessaging_Processor* processor, int atFront,
                                                               lua_CFunction fn);
QF_API bool QFLuaMessagingProcessor_scheduleFunctionWithLightUserdataInLuaState(QFMessaging_Processor* processor,
                                                                                int atFront, lua_CFunction fn,
                                                                                void* lightUserdata);
QF_API bool QFLuaMessagingProcessor_scheduleFunctionWithCleanupInLuaState(QFMessaging_Processor* processor, int atFront,
                                                                          lua_CFunction fn, void* lightUserdata,
                                                                          void (*cleanup)(void*));
/** Takes a reference of its own to `data`. */
QF_API bool QFLuaMessagingProcessor_scheduleFunctionWithDataInLuaState(QFMessaging_Processor* processor, int atFront,
                                                                       lua_CFunction fn, QFMessaging_Data* data);

/** Prepares such a call, which `QFMessaging_ExternalMessage_enqueue` sends any number of times. */
QF_API QFMessaging_ExternalMessage* QFMessaging_ExternalMessage_createLuaMessage(QFMessaging_Processor* processor,
                                                                                 int atFront, lua_CFunction fn,
                                                                                 void* lightUserdata);

/* On the thread that owns `L`. Outside a Lua processor these give NULL or do nothing. */

QF_API QFLuaMessagingProcessor_Context* QFLuaMessagingProcessor_contextFromLuaState(lua_State* L);
/** A borrowed pointer. */
QF_API QFMessaging_Processor* QFLuaMessagingProcessor_getCurrentProcessor(lua_State* L);
/** Has the processor run three collection cycles, a step at a time, while it has no messages. */
QF_API void QFLuaMessagingProcessor_requestIdleGC(lua_State* L);
/** Does nothing. */
QF_API void QFLuaMessagingProcessor_DEBUG_logMemoryAtStep(lua_State* L, ...);

#endif
