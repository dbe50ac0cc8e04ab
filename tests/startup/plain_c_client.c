/* A program in plain C: a processor with a handler of its own, a callback client, and a namespace's chunk. */

#include <lua.h>
#include <semaphore.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "quendal/core.h"
#include "quendal/messaging.h"
#include "quendal/packages.h"

/* Unlike assert, this still checks when NDEBUG is defined. It is an expression, and a failure ends
   the whole program from whichever thread it happens on. */
#define REQUIRE(condition) ((condition) ? (void)0 : (fprintf(stderr, "line %d: %s\n", __LINE__, #condition), exit(1)))

/* The handler must stay the first member, because the callbacks get a pointer to it and cast that
   back to Echo. */
typedef struct Echo {
    QFMessaging_Handler handler;
    int started;
    sem_t released;
} Echo;

static void init(QFMessaging_Handler* handler, QFMessaging_Processor* processor) {
    ((Echo*)handler)->started = processor != NULL;
}

static void echo(QFMessaging_Handler* handler, QFMessaging_Request* request, int32_t priority,
                 QFMessaging_Selector* selector, QFMessaging_Data* data) {
    /* started shows that init ran first, and 3 is the priority given in talkToOwnHandler. */
    REQUIRE(((Echo*)handler)->started && priority == 3);
    QFMessaging_Request_workerEnqueueResponse(request, QFMessaging_RequestStatus_partial, selector, data);
    QFMessaging_Request_workerEnqueueResponse(request, QFMessaging_RequestStatus_done, selector, data);
}

/* Lets talkToOwnHandler know that the handler has been given up. */
static void release(QFMessaging_Handler* handler) {
    sem_post(&((Echo*)handler)->released);
}

#pragma GCC diagnostic ignored "-Wunused-parameter"
static void ignoreMessage(QFMessaging_Handler* handler, QFMessaging_Selector* selector, QFMessaging_Data* data) {}
static void ignoreResponse(QFMessaging_Handler* handler, QFMessaging_Request* request, QFMessaging_RequestStatus status,
                           QFMessaging_Selector* selector, QFMessaging_Data* data) {}
static void ignorePriority(QFMessaging_Handler* handler, QFMessaging_Request* request, int32_t priority) {}
static void ignoreIdle(QFMessaging_Handler* handler, uint8_t* wantsMore) {}
static void ignore(QFMessaging_Handler* handler) {}

/* Filled by position, so the order must match the fields of QFMessaging_HandlerOperations. */
static const QFMessaging_HandlerOperations kEchoOperations = {
    init, ignoreMessage, echo, ignoreResponse, ignorePriority, ignore, ignoreIdle, ignore, release,
};

typedef struct Client {
    char heard[64];
    sem_t finished;
} Client;

static void hear(void* context, QFMessaging_Request* request, QFMessaging_RequestStatus status,
                 QFMessaging_Selector* selector, QFMessaging_Data* data) {
    Client* client = context;
    /* Appends to what was heard before, which works because the static client starts zeroed. The
       data is printed as text, so its bytes must end in a null. */
    const size_t used = strlen(client->heard);
    snprintf(client->heard + used, sizeof client->heard - used, "%u %s %s;", status,
             QFMessaging_Selector_toText(selector), (const char*)QFMessaging_Data_bytes(data));
    /* Any status but partial ends the wait, so a failed request shows up in the comparison instead
       of hanging the program. */
    if (status != QFMessaging_RequestStatus_partial) sem_post(&client->finished);
}

static void talkToOwnHandler(void) {
    static Echo worker = {{&kEchoOperations}};
    static Client client;
    sem_init(&worker.released, 0, 0);
    sem_init(&client.finished, 0, 0);

    QFMessaging_Processor* processor = QFMessaging_Processor_create("echo", &worker.handler);
    QFMessaging_Data* data = QFMessaging_Data_createByCopyingString("hello");
    QFMessaging_Request* request = QFMessaging_Processor_externalClientCreateAndEnqueueRequest(
        hear, &client, processor, 3, QFMessaging_Selector_register("say"), data);
    /* The responses still carry this data afterwards, so the request has to keep it alive without
       the caller's reference. */
    QFMessaging_Data_release(data);
    sem_wait(&client.finished);
    /* Partial is 0 and done is 1, and the responses arrive in the order in which echo queued them. */
    REQUIRE(strcmp(client.heard, "0 say hello;1 say hello;") == 0);

    QFMessaging_Request_clientRelease(request);
    QFMessaging_Processor_strongRelease(processor);
    /* The handler may be in use until its release operation has run. */
    sem_wait(&worker.released);
}

static void findChunkOfSecondLibrary(void) {
    static lua_State* volatile L;
    L = QFCore_createMainUniverse(NULL);
    /* Chunks are looked up when a file is loaded, so a namespace can be registered after the
       universe is made. */
    QFLuaPackage_registerNamespace("SampleNamespace");
    REQUIRE(QFCore_loadFile(L, "KSGreeting.lua") == 0);
    REQUIRE(strcmp(lua_tostring(L, -1), "hello from KSGreeting") == 0);
}

int main(void) {
    QFCore_initialize(NULL);
    talkToOwnHandler();
    findChunkOfSecondLibrary();
    QFCore_shutdown();
    return 0;
}
