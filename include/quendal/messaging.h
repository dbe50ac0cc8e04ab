/* Message processors and what they exchange: selectors, data, external messages and requests.
 *
 * A function that creates gives its caller one reference; one that stores an argument takes a reference of its own.
 * Given a NULL object, a function does nothing and gives NULL, 0 or false. Any thread may call, unless said otherwise.
 */

#ifndef QUENDAL_MESSAGING_H
#define QUENDAL_MESSAGING_H

#include "quendal/export.h"

/** An interned text, compared by identity and never freed. It names a message, a processor or a data format. */
typedef struct QFMessaging_Selector QFMessaging_Selector;
/** An immutable, reference-counted blob. */
typedef struct QFMessaging_Data QFMessaging_Data;
/** An actor: a thread, a queue of messages and a handler. Strong references keep it running, weak ones only keep the
 * pointer valid. */
typedef struct QFMessaging_Processor QFMessaging_Processor;
/** An external message that is prepared now and sent later. */
typedef struct QFMessaging_ExternalMessage QFMessaging_ExternalMessage;
/** A conversation between a client and a worker: any number of partial responses, then at most one final one. */
typedef struct QFMessaging_Request QFMessaging_Request;

/* Selectors */

QF_API QFMessaging_Selector* QFMessaging_Selector_register(const char* text);
/** The same for a text that never changes: `*cacheSlot`, NULL at first, remembers the selector. */
QF_API QFMessaging_Selector* QFMessaging_Selector_registerConst(QFMessaging_Selector** cacheSlot, const char* text);
QF_API const char* QFMessaging_Selector_toText(const QFMessaging_Selector* selector);
/** The selector of the string at `index`. Raises for any other value. */
QF_API QFMessaging_Selector* QFMessaging_Selector_fromLua(struct lua_State* L, int index);
/** Pushes the selector's text, or nil. */
QF_API void QFMessaging_Selector_pushToLua(const QFMessaging_Selector* selector, struct lua_State* L);

/* Data. Every creator gives NULL for NULL bytes, and then calls no deallocator. */

/** Runs on the thread of the last release. */
typedef void (*QFMessaging_DataDeallocator)(void* bytes, uint64_t length, void* context);

QF_API QFMessaging_Data* QFMessaging_Data_createWithFormat(QFMessaging_Selector* format,
                                                           QFMessaging_DataDeallocator deallocator, const void* bytes,
                                                           uint64_t length, void* context);
QF_API QFMessaging_Data* QFMessaging_Data_create(QFMessaging_DataDeallocator deallocator, const void* bytes,
                                                 uint64_t length, void* context);
/** NULL also when there is no memory for the copy. */
QF_API QFMessaging_Data* QFMessaging_Data_createByCopying(const void* bytes, uint64_t length);
/** The copy includes the text's NUL. */
QF_API QFMessaging_Data* QFMessaging_Data_createByCopyingString(const char* text);
/** `bytes` come from malloc, and the data frees them. */
QF_API QFMessaging_Data* QFMessaging_Data_createByTakingOwnership(void* bytes, uint64_t length);

QF_API const void* QFMessaging_Data_bytes(const QFMessaging_Data* data);
QF_API uint64_t QFMessaging_Data_length(const QFMessaging_Data* data);
QF_API void* QFMessaging_Data_context(const QFMessaging_Data* data);

QF_API QFMessaging_Data* QFMessaging_Data_retain(QFMessaging_Data* data);
QF_API void QFMessaging_Data_release(QFMessaging_Data* data);
QF_API void QFMessaging_Data_releaseAndClear(QFMessaging_Data** slot);

/** The summed length of all live data. */
QF_API uint64_t QFMessaging_Data_totalSpace(void);

/* Handlers */

/** Any status but partial is final. */
typedef uint32_t QFMessaging_RequestStatus;
enum {
    QFMessaging_RequestStatus_partial = 0,
    QFMessaging_RequestStatus_done = 1,
    /** The worker let go of the request without a final response. */
    QFMessaging_RequestStatus_orphaned = 2
};

/** The priority of a request that was cancelled. */
enum { QFMessaging_Priority_cancelled = -10000 };

typedef struct QFMessaging_Handler QFMessaging_Handler;

/** What a processor asks of its handler: one call at a time, on the processor's thread. All nine must be set. Arguments
 * are borrowed for the call. */
typedef struct QFMessaging_HandlerOperations {
    /** The first call. */
    void (*init)(QFMessaging_Handler* handler, QFMessaging_Processor* processor);
    void (*external)(QFMessaging_Handler* handler, QFMessaging_Selector* selector, QFMessaging_Data* data);
    /** A handler that answers later takes a worker reference. */
    void (*request)(QFMessaging_Handler* handler, QFMessaging_Request* request, int32_t priority,
                    QFMessaging_Selector* selector, QFMessaging_Data* data);
    void (*response)(QFMessaging_Handler* handler, QFMessaging_Request* request, QFMessaging_RequestStatus status,
                     QFMessaging_Selector* selector, QFMessaging_Data* data);
    void (*priorityChanged)(QFMessaging_Handler* handler, QFMessaging_Request* request, int32_t priority);
    void (*pulse)(QFMessaging_Handler* handler);
    /** Setting `*wantsMore` asks for another idle call. */
    void (*idle)(QFMessaging_Handler* handler, uint8_t* wantsMore);
    /** The processor ends, or replaces this handler after a failure. */
    void (*terminate)(QFMessaging_Handler* handler);
    /** The last call: the handler frees itself. */
    void (*release)(QFMessaging_Handler* handler);
} QFMessaging_HandlerOperations;

/** The first member of every handler. */
struct QFMessaging_Handler {
    const QFMessaging_HandlerOperations* operations;
};

/** Gives a handler for a processor id, or NULL to leave the id to the next factory. It runs on the registry's queue, so
 * it must not call `createForId`, `addHandlerFactory`, the broadcast or the debug listing. */
typedef QFMessaging_Handler* (*QFMessaging_HandlerFactory)(const char* idText);

QF_API void QFMessaging_addHandlerFactory(QFMessaging_HandlerFactory factory);

/* Processors */

/** An anonymous processor with one strong reference. It owns `handler`, which is released when the result is NULL. */
QF_API QFMessaging_Processor* QFMessaging_Processor_create(const char* name, QFMessaging_Handler* handler);
/** A strong reference to the running processor of this id, or to a new one whose handler a factory made. A new one
 * starts only when the previous holder of the id has terminated. */
QF_API QFMessaging_Processor* QFMessaging_Processor_createForId(const char* idText);

/** NULL once the last strong reference has gone. */
QF_API QFMessaging_Processor* QFMessaging_Processor_strongRetain(QFMessaging_Processor* processor);
/** After the last one, the processor handles what is queued and terminates. */
QF_API void QFMessaging_Processor_strongRelease(QFMessaging_Processor* processor);
QF_API QFMessaging_Processor* QFMessaging_Processor_weakRetain(QFMessaging_Processor* processor);
QF_API void QFMessaging_Processor_weakRelease(QFMessaging_Processor* processor);
QF_API void QFMessaging_Processor_weakReleaseAndClear(QFMessaging_Processor** slot);

/** True for NULL. */
QF_API bool QFMessaging_Processor_didTerminate(QFMessaging_Processor* processor);
QF_API bool QFMessaging_Processor_maybeStillRunning(QFMessaging_Processor* processor);

/** Queues the message, at the front when `atFront` is exactly 1. False when the processor is closing. */
QF_API bool QFMessaging_Processor_enqueueExternalMessage(QFMessaging_Processor* processor, uint32_t atFront,
                                                         QFMessaging_Selector* selector, QFMessaging_Data* data);
/** The same for every processor that has an id. */
QF_API void QFMessaging_Processor_broadcastExternalMessageToAllProcessors(uint32_t atFront,
                                                                          QFMessaging_Selector* selector,
                                                                          QFMessaging_Data* data);
/** One pulse, ahead of the queued messages. A delay that is not positive is 0.01 seconds. */
QF_API void QFMessaging_Processor_enqueuePulseAfterDelay(QFMessaging_Processor* processor, double seconds);
/** One idle call, when no message is queued. */
QF_API void QFMessaging_Processor_enqueueIdle(QFMessaging_Processor* processor);

/** Replaces the handler by one that answers every request "done" with this selector and data. The first failure
 * counts. */
QF_API void QFMessaging_Processor_handlerDidFail(QFMessaging_Processor* processor, QFMessaging_Selector* selector,
                                                 QFMessaging_Data* data);
/** Does nothing. */
QF_API void QFMessaging_Processor_setPriority(QFMessaging_Processor* processor, int32_t priority);

/* Prepared external messages. One holds its processor weakly, and may be sent any number of times. */

QF_API QFMessaging_ExternalMessage* QFMessaging_ExternalMessage_create(QFMessaging_Processor* processor,
                                                                       uint32_t atFront, QFMessaging_Selector* selector,
                                                                       QFMessaging_Data* data);
QF_API bool QFMessaging_ExternalMessage_enqueue(QFMessaging_ExternalMessage* message);
QF_API QFMessaging_ExternalMessage* QFMessaging_ExternalMessage_retain(QFMessaging_ExternalMessage* message);
QF_API void QFMessaging_ExternalMessage_release(QFMessaging_ExternalMessage* message);

/* Sending requests. Each function gives one client reference, or NULL when the worker is closing. */

/** Runs on the worker's thread, perhaps before the function that sent the request has returned. The request, the
 * selector and the data are borrowed for the call: retain the data to keep it. The data is NULL for a response without
 * values, and for an orphaned one. From a Lua worker it is transit data (quendal/transit_data.h). */
typedef void (*QFMessaging_ResponseCallback)(void* context, QFMessaging_Request* request,
                                             QFMessaging_RequestStatus status, QFMessaging_Selector* selector,
                                             QFMessaging_Data* data);

/** `atFront` 1 puts the request at the front of the worker's queue; `firstResponseFirst` does that for the first
 * response in the client's. */
QF_API QFMessaging_Request* QFMessaging_Processor_clientCreateAndEnqueueRequest_v2(
    QFMessaging_Processor* client, QFMessaging_Processor* worker, int32_t priority, uint8_t atFront,
    uint8_t firstResponseFirst, QFMessaging_Selector* selector, QFMessaging_Data* data);
QF_API QFMessaging_Request* QFMessaging_Processor_clientCreateAndEnqueueRequest(QFMessaging_Processor* client,
                                                                                QFMessaging_Processor* worker,
                                                                                int32_t priority,
                                                                                QFMessaging_Selector* selector,
                                                                                QFMessaging_Data* data);
/** For a client that is no processor. */
QF_API QFMessaging_Request* QFMessaging_Processor_externalClientCreateAndEnqueueRequest(
    QFMessaging_ResponseCallback callback, void* context, QFMessaging_Processor* worker, int32_t priority,
    QFMessaging_Selector* selector, QFMessaging_Data* data);

QF_API QFMessaging_Selector* QFMessaging_Request_getSelector(QFMessaging_Request* request);

/* The client's side of a request, for the client's thread. Its last release cancels the request. */

QF_API QFMessaging_Request* QFMessaging_Request_clientRetain(QFMessaging_Request* request);
QF_API void QFMessaging_Request_clientRelease(QFMessaging_Request* request);
QF_API void QFMessaging_Request_clientReleaseAndClear(QFMessaging_Request** slot);
/** A worker that has seen the request hears of this as a change to QFMessaging_Priority_cancelled. */
QF_API void QFMessaging_Request_clientCancel(QFMessaging_Request* request);
/** Changes are coalesced: the worker sees the newest. QFMessaging_Priority_cancelled cancels. */
QF_API void QFMessaging_Request_clientSetPriority(QFMessaging_Request* request, int32_t priority);
QF_API void* QFMessaging_Request_clientGetClientInfo(QFMessaging_Request* request);
QF_API void QFMessaging_Request_clientSetClientInfo(QFMessaging_Request* request, void* info);

/* The worker's side, for the worker's thread. Its last release orphans a request that is still open. */

QF_API QFMessaging_Request* QFMessaging_Request_workerRetain(QFMessaging_Request* request);
QF_API void QFMessaging_Request_workerRelease(QFMessaging_Request* request);
QF_API void QFMessaging_Request_workerReleaseAndClear(QFMessaging_Request** slot);
/** False when the request has ended or its client is closing. */
QF_API bool QFMessaging_Request_workerEnqueueResponse(QFMessaging_Request* request, QFMessaging_RequestStatus status,
                                                      QFMessaging_Selector* selector, QFMessaging_Data* data);
QF_API void* QFMessaging_Request_workerGetWorkerInfo(QFMessaging_Request* request);
QF_API void QFMessaging_Request_workerSetWorkerInfo(QFMessaging_Request* request, void* info);

/* Debugging. The two counts first wait for the destructions already queued: those of the processors whose last
 * reference, strong or weak, has gone. A processor's own thread holds references of its own until it has terminated:
 * after the last strong release the processor still handles what was queued, has its handler terminate (a Lua
 * processor closes its universe then), leaves the registry and releases the handler; only then can it be destroyed.
 * The counts do not wait for that, because a handler may take as long as it likes, or call them itself. So a processor
 * still counts, with its lock, queue and messages, for a moment after its last strong release; a check for leaks
 * waits until the counts fall. */

QF_API int QFMessaging_countActiveProcessors(void);
/** Live data, messages, requests, processors, locks and queues; process-wide ones are left out. */
QF_API int QFMessaging_totalObjects(void);
/** Prints the id of every registered processor to standard error. */
QF_API void QFMessaging_DEBUG_listActiveProcessors(void);

QF_API void QFMessagingBenchmarking_enable(void);
QF_API bool QFMessagingBenchmarking_isEnabled(void);

#endif
