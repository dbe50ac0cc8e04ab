/* A small host in C: it starts the library, and asks a Lua worker in the folder of its argument for a digest. */

#include <hx/kernel.h>
#include <quendal/blonde.h>
#include <quendal/core.h>
#include <quendal/messaging.h>
#include <quendal/transit_data.h>
#include <semaphore.h>
#include <stdio.h>

typedef struct Answer {
    sem_t arrived;
    QFMessaging_Data* values;
} Answer;

/* Runs on the worker's thread. */
static void onResponse(void* context, QFMessaging_Request* request, QFMessaging_RequestStatus status,
                       QFMessaging_Selector* selector, QFMessaging_Data* data) {
    (void)request, (void)selector;
    if (status == QFMessaging_RequestStatus_partial) return;
    Answer* answer = context;
    answer->values = QFMessaging_Data_retain(data);
    sem_post(&answer->arrived);
}

static QFMessaging_Data* ask(const char* workerId, const char* selector, const char* text) {
    size_t length = 0;
    void* encoded = blonde_encode_string(text, &length);
    QFMessaging_Data* argument = QFMessaging_Data_createByCopying(encoded, length);
    blonde_free(encoded);

    Answer answer = {.values = NULL};
    sem_init(&answer.arrived, 0, 0);
    QFMessaging_Processor* worker = QFMessaging_Processor_createForId(workerId);
    QFMessaging_Request* request = QFMessaging_Processor_externalClientCreateAndEnqueueRequest(
        onResponse, &answer, worker, 0, QFMessaging_Selector_register(selector), argument);
    if (request) sem_wait(&answer.arrived);

    QFMessaging_Request_clientRelease(request);
    QFMessaging_Processor_strongRelease(worker);
    QFMessaging_Data_release(argument);
    sem_destroy(&answer.arrived);
    return answer.values;
}

int main(int argc, char** argv) {
    /* The library calls some Lua modules of the host's, such as QFCloseSupport when a worker closes an object. */
    HxLua_setModuleFolders(argc > 1 ? argv[1] : ".", QUENDAL_TOOLKIT_DIR);
    HxQuendalFoundation_init(NULL);

    QFMessaging_Data* values = ask("DigestWorker.lua", "MD5", "abc");
    lua_State* L = luaL_newstate();
    const int count = QFLuaTransitData_unpackToLuaState(values, L);
    puts(count > 0 && lua_isstring(L, 1) ? lua_tostring(L, 1) : "no answer");
    lua_close(L);
    QFMessaging_Data_release(values);

    QFCore_shutdown();
    return count > 0 ? 0 : 1;
}
