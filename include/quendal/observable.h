/* Native observables: "data", "error" and "done" events from any thread to one Lua callback, which runs on the Lua
 * processor that made the observable. Every function accepts a NULL observable. */

#ifndef QUENDAL_OBSERVABLE_H
#define QUENDAL_OBSERVABLE_H

#include <hx/transit.h>

#include "quendal/messaging.h"

typedef struct QFRxNativeObservable QFRxNativeObservable;

/** `stillRunning` is 1 when Lua gave up before a "done" or "error" had reached it. */
typedef void (*QFRxNativeObservable_CancelHandler)(void* context, QFRxNativeObservable* observable, int stillRunning);

/** Inside a Lua function whose argument 1 is the callback: pushes the observable's Lua object, and gives a pointer
 * that is borrowed from it. Closing or collecting that object ends the stream. */
QF_API QFRxNativeObservable* QFRxNativeObservable_pushNew_L(lua_State* L);

/** On the creating thread: has `handler` called once, there, when the stream ends; at once if it has ended. */
QF_API void QFRxNativeObservable_setCancelHandler(QFRxNativeObservable* observable,
                                                  QFRxNativeObservable_CancelHandler handler, void* context);

QF_API QFRxNativeObservable* QFRxNativeObservable_retain(QFRxNativeObservable* observable);
QF_API void QFRxNativeObservable_release(QFRxNativeObservable* observable);

/** Whether the stream has ended, so that a sender may stop early. True for NULL. */
QF_API bool QFRxNativeObservable_isDone(QFRxNativeObservable* observable);

/* "data" events. A NULL cargo, text or `bytes` sends nothing. */

/** Takes over the cargo, whose first value is sent. */
QF_API void QFRxNativeObservable_sendAndReleaseTransitCargo(QFRxNativeObservable* observable, HxTransitCargo* cargo);
/** Sends a KSData with a copy of the bytes. */
QF_API void QFRxNativeObservable_sendData(QFRxNativeObservable* observable, const void* bytes, size_t length);
/** Takes over the reference and sends it as a KSData; NULL is sent as nil. */
QF_API void QFRxNativeObservable_sendQFMData(QFRxNativeObservable* observable, QFMessaging_Data* data);
QF_API void QFRxNativeObservable_sendNumber(QFRxNativeObservable* observable, double number);
QF_API void QFRxNativeObservable_sendString(QFRxNativeObservable* observable, const char* text);
QF_API void QFRxNativeObservable_sendBoolean(QFRxNativeObservable* observable, int value);

/* The events that end the stream. Names that end in AndRelease also drop the caller's reference to the observable. */

QF_API void QFRxNativeObservable_sendErrorViaTransitCargo(QFRxNativeObservable* observable, HxTransitCargo* cargo);
QF_API void QFRxNativeObservable_sendErrorViaTransitCargoAndRelease(QFRxNativeObservable* observable,
                                                                    HxTransitCargo* cargo);
QF_API void QFRxNativeObservable_sendErrorString(QFRxNativeObservable* observable, const char* text);
QF_API void QFRxNativeObservable_sendErrorStringAndRelease(QFRxNativeObservable* observable, const char* text);
QF_API void QFRxNativeObservable_sendCompleted(QFRxNativeObservable* observable);
QF_API void QFRxNativeObservable_sendCompletedAndRelease(QFRxNativeObservable* observable);

#endif
