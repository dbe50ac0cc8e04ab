/* Serial queues, the task pool, one-time initialization and atomic cells. Everything here may be called from any
 * thread. */

#ifndef QUENDAL_DISPATCH_H
#define QUENDAL_DISPATCH_H

#include "quendal/export.h"

/* Dispatch queues */

/** A private thread that runs closures one at a time, in the order in which they were appended. */
typedef struct QFMessagingImpDispatch_Queue QFMessagingImpDispatch_Queue;

/** A new queue with one reference, or NULL when no thread can be started. `name` may be NULL. */
QF_API QFMessagingImpDispatch_Queue* QFMessagingImpDispatch_Queue_create(const char* name);
QF_API QFMessagingImpDispatch_Queue* QFMessagingImpDispatch_Queue_retain(QFMessagingImpDispatch_Queue* queue);

/** After the last release, which a closure of the queue may make, the thread runs what is pending and ends. */
QF_API void QFMessagingImpDispatch_Queue_release(QFMessagingImpDispatch_Queue* queue);

/** Appends `function(argument)` and returns at once. An exception that leaves it is dropped. */
QF_API void QFMessagingImpDispatch_Queue_asyncDo(QFMessagingImpDispatch_Queue* queue, void* argument,
                                                 void (*function)(void*));

/* The task pool */

/** Runs `function(argument)` on a thread of the task pool and returns at once. The function may block: the pool grows.
 */
QF_API void QFAsyncTask_dispatch(void (*function)(void*), void* argument);

/* One-time initialization */

/** A guard starts as zero. */
typedef uintptr_t QFMessagingOnce_Guard;
typedef struct QFMessaging_LockObject QFMessaging_LockObject;

/** Runs `function(argument)`, which may be NULL, once for each guard. Other callers wait until it has returned. */
QF_API void QFMessagingOnce_do(QFMessagingOnce_Guard* once, void* argument, void (*function)(void*));

/** Runs `function(argument)` under the recursive lock in `*lockSlot`, which the first call for `once` makes and nobody
 * frees. `name` is for the reader of the calling code. */
QF_API void QFMessagingOnce_globalMutexDo_imp(QFMessagingOnce_Guard* once, const char* name,
                                              QFMessaging_LockObject** lockSlot, void* argument,
                                              void (*function)(void*));

/* Atomic cells. Every operation is sequentially consistent, and one that changes a number gives the new value. */

/** The pointer in `*slot`; an empty slot is filled with `make(argument)`. When threads race to fill it, each loser's
 * pointer goes to `destroy`. */
QF_API void* QFMessaging_AtomicPointer_getCachedPointer(void** slot, void* (*make)(void* argument), void* argument,
                                                        void (*destroy)(void* argument, void* made));

/** 1, 2, 3, ... over the life of the process. */
QF_API uint64_t QFMessaging_AtomicId_generate(void);

QF_API int64_t QFMessaging_AtomicAccumulator_adjust(int64_t* accumulator, int64_t delta);
QF_API int64_t QFMessaging_AtomicAccumulator_value(int64_t* accumulator);

QF_API uint32_t QFMessaging_AtomicCounter_increment(uint32_t* counter);
QF_API uint32_t QFMessaging_AtomicCounter_decrement(uint32_t* counter);
QF_API uint32_t QFMessaging_AtomicCounter_incrementCheckZero(uint32_t* counter);
QF_API uint32_t QFMessaging_AtomicCounter_decrementCheckZero(uint32_t* counter);
QF_API uint32_t QFMessaging_AtomicCounter_value(uint32_t* counter);

#endif
