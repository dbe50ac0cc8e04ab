/* Models: named streams of values that a server on one thread feeds to a client on another.
 *
 * The core knows neither threads nor Lua. It works through four small interfaces, each an object that begins with a
 * pointer to its operations. docs/models.md tells the whole story. Given a NULL factory or model, a function releases
 * the data that it was handed and does nothing else. */

#ifndef QUENDAL_MODELS_H
#define QUENDAL_MODELS_H

#include "quendal/messaging.h"

typedef struct QFModels_Factory QFModels_Factory;
typedef struct QFModels_Model QFModels_Model;

/* Data. The core only moves and releases it, on either thread. */

typedef struct QFModels_Data QFModels_Data;
/** On its way to the server: the arguments of an open, and the values of an event. */
typedef QFModels_Data QFModels_ServerData;
/** On its way to the client: values and error texts. */
typedef QFModels_Data QFModels_ClientData;

typedef struct QFModels_DataOperations {
    void (*release)(QFModels_Data* data);
    /** Pushes the values and gives their number. */
    int (*unpackToLuaState)(QFModels_Data* data, struct lua_State* L);
} QFModels_DataOperations;

struct QFModels_Data {
    const QFModels_DataOperations* operations;
};

/* Data of one text, which is copied. NULL gives NULL. */
QF_API QFModels_ClientData* QFModels_createStringClientData(const char* text);
QF_API QFModels_ServerData* QFModels_createStringServerData(const char* text);
QF_API const char* QFModels_StringClientData_getText(QFModels_ClientData* data);
QF_API const char* QFModels_StringServerData_getText(QFModels_ServerData* data);

/* Data of a transit data, whose reference it takes over. NULL gives NULL. */
QF_API QFModels_ServerData* createServerData(QFMessaging_Data* transitData);
QF_API QFModels_ClientData* createClientData(QFMessaging_Data* transitData);
QF_API int ServerData_unpackToLuaState(QFModels_ServerData* data, struct lua_State* L);
QF_API int ClientData_unpackToLuaState(QFModels_ClientData* data, struct lua_State* L);

/* The lock that the models of one factory share. */

typedef struct QFModels_Lock QFModels_Lock;

typedef struct QFModels_LockOperations {
    void (*release)(QFModels_Lock* lock);
    void (*withLock)(QFModels_Lock* lock, void (*fn)(void* arg), void* arg);
} QFModels_LockOperations;

struct QFModels_Lock {
    const QFModels_LockOperations* operations;
};

/* The client's thread. */

typedef struct QFModels_Executor QFModels_Executor;
typedef void (*QFModels_ExecutorFunction)(QFModels_Executor* executor, void* arg);
typedef void (*QFModels_Cleanup)(void* arg);

typedef struct QFModels_ExecutorOperations {
    /** Called on any thread. Has `fn` and then `cleanup`, unless NULL, run later on the client's thread. If the client
     * is gone it runs `cleanup` alone, at once, and gives false. The work may release the executor. */
    bool (*dispatch)(void* context, QFModels_Executor* executor, QFModels_ExecutorFunction fn, void* arg,
                     QFModels_Cleanup cleanup);
    void (*release)(QFModels_Executor* executor);
    QFModels_Lock* (*makeLock)(QFModels_Executor* executor);
} QFModels_ExecutorOperations;

struct QFModels_Executor {
    const QFModels_ExecutorOperations* operations;
};

/* The server. All operations but the first two are called on its own thread, and borrow their arguments. */

typedef struct QFModels_Server QFModels_Server;
typedef void (*QFModels_ServerFunction)(QFModels_Server* server, void* arg);

typedef struct QFModels_ServerOperations {
    /** As the executor's. `atFront` puts the work before what is already queued. */
    bool (*dispatch)(QFModels_Server* server, bool atFront, QFModels_ServerFunction fn, void* arg,
                     QFModels_Cleanup cleanup);
    void (*release)(QFModels_Server* server);
    /** The server now owes one `QFModels_Model_serverClose`. `parent` is NULL except for a sub-model. */
    void (*openModel)(QFModels_Server* server, QFModels_Model* model, QFModels_Model* parent, const char* name,
                      QFModels_ServerData* args);
    /** The client has closed; the server answers with `QFModels_Model_serverClose`. */
    void (*closeModel)(QFModels_Server* server, QFModels_Model* model);
    void (*receiveEvent)(QFModels_Server* server, QFModels_Model* model, const char* name, QFModels_ServerData* data);
} QFModels_ServerOperations;

struct QFModels_Server {
    const QFModels_ServerOperations* operations;
};

/** A server whose models are Lua code on `processor`, which it keeps running. */
QF_API QFModels_Server* QFLuaModels_createServer(QFMessaging_Processor* processor);

/* The client's receiver. One object may serve many models. */

typedef struct QFModels_Observer QFModels_Observer;

typedef struct QFModels_ObserverOperations {
    /** Called once for each model, when that is freed, on any thread. */
    void (*release)(QFModels_Observer* observer);
    /** On the server's thread: turns the values from `firstIndex` to the top into data, or NULL. */
    QFModels_ClientData* (*makeData)(QFModels_Observer* observer, struct lua_State* L, int firstIndex);
    /** The last three run on the client's thread. This one may keep the data by setting `*data` to NULL. */
    void (*onNext)(QFModels_Observer* observer, QFModels_Executor* executor, QFModels_Model* model, void* context,
                   QFModels_ClientData** data);
    void (*onError)(QFModels_Observer* observer, QFModels_Executor* executor, QFModels_Model* model, void* context,
                    const char* text);
    void (*onCompleted)(QFModels_Observer* observer, QFModels_Executor* executor, QFModels_Model* model, void* context);
} QFModels_ObserverOperations;

struct QFModels_Observer {
    const QFModels_ObserverOperations* operations;
};

/* The client's side, for the executor's thread. These take over the data that they are given. */

/** Takes over both objects, which are released once the factory is closed and its last model is freed. */
QF_API QFModels_Factory* QFModels_Factory_clientOpen(QFModels_Executor* executor, QFModels_Server* server);
/** Its models go on working. */
QF_API void QFModels_Factory_clientClose(QFModels_Factory* factory);

/** The caller owes one `QFModels_Model_clientClose`. An open that the server cannot run ends with the error "Open model
 * failed". */
QF_API QFModels_Model* QFModels_Factory_clientOpenModel(QFModels_Factory* factory, const char* name,
                                                        QFModels_ServerData* args, QFModels_Observer* observer,
                                                        void* context);
/** Opens a sub-model; NULL when the parent is closed. */
QF_API QFModels_Model* QFModels_Model_clientOpenModel(QFModels_Model* parent, const char* name,
                                                      QFModels_ServerData* args, QFModels_Observer* observer,
                                                      void* context);
/** The same, but the new model belongs to `factory`. The parent's server still opens it. */
QF_API QFModels_Model* QFModels_Factory_Model_clientOpenModel(QFModels_Factory* factory, QFModels_Model* parent,
                                                              const char* name, QFModels_ServerData* args,
                                                              QFModels_Observer* observer, void* context);

/** Sends an event to the server. Deliveries wait until it has arrived. `reserved` is not read. */
QF_API void QFModels_Model_clientPostEvent(QFModels_Model* model, void* reserved, const char* name,
                                           QFModels_ServerData* data);
QF_API void QFModels_Model_clientSetSuspendUpdates(QFModels_Model* model, bool suspend);
/** The observer hears nothing more, and the pointer must not be used again. */
QF_API void QFModels_Model_clientClose(QFModels_Model* model);

/* The server's side, for its thread. A value or an error replaces one that has not been delivered yet. Posts after
 * "done", or after the client's close was seen, are ignored. */

QF_API void QFModels_Model_serverPostDataFromLua(QFModels_Model* model, struct lua_State* L, int firstIndex);
/** An error does not end the model. */
QF_API void QFModels_Model_serverPostError(QFModels_Model* model, const char* text);
QF_API void QFModels_Model_serverPostDone(QFModels_Model* model);
/** From now on nothing is replaced. */
QF_API void QFModels_Model_serverSetDeliverAllValues(QFModels_Model* model);
/** Posts "done" if need be. The pointer must not be used again. */
QF_API void QFModels_Model_serverClose(QFModels_Model* model);

/* Models on the host's main thread. */

typedef struct HxQFModels_HostCallbacks {
    /** Called on any thread: run the action on the main thread soon, and once more if it is running now. */
    void (*runMainThreadAction)(void* action);
    /** Called on any thread, perhaps while the action runs. */
    void (*releaseMainThreadAction)(void* action);
    /** Makes an action of what `HxWorkerThreads.makeMainThreadAction` returned. */
    void* (*mainThreadActionFromLua)(struct lua_State* L, int index);
} HxQFModels_HostCallbacks;

typedef int (*HxQFModels_NamespaceFactory)(struct lua_State* L);

/** Copies the callbacks and gives the opener of the Lua module `HxQFModels`. */
QF_API HxQFModels_NamespaceFactory HxQFModels_getNamespaceFactory(const HxQFModels_HostCallbacks* callbacks);

#endif
