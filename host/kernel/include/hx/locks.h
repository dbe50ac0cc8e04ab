/* Mutexes, conditions and once-guards. */

#ifndef HX_LOCKS_H
#define HX_LOCKS_H

#include "hx/base.h"

typedef struct HxMutex HxMutex;

HX_API HxMutex* HxMutex_new(int reserved);
HX_API void HxMutex_lock(HxMutex* mutex);
HX_API void HxMutex_unlock(HxMutex* mutex);
HX_API void HxMutex_delete(HxMutex* mutex);

typedef struct HxConditionLock HxConditionLock;

HX_API HxConditionLock* HxConditionLock_new(HxMutex* mutex);
/** With the mutex held: gives 0 when woken, perhaps spuriously, and 1 on time-out. 0 seconds is no limit. */
HX_API int HxConditionLock_wait(HxConditionLock* condition, double seconds);
HX_API void HxConditionLock_signal(HxConditionLock* condition);
HX_API void HxConditionLock_delete(HxConditionLock* condition);

/** Starts as zero. */
typedef uint32_t HxOnceFlag;

/** Runs `function` once for each flag; every caller returns after it has run. If it throws, the next caller tries. */
HX_API void HxThreadUtils_doOnce(HxOnceFlag* flag, void (*function)(void));

#endif
