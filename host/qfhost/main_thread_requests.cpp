/*
 * Lets Lua code in the main universe send requests to a message processor and get the responses
 * through a single handler function. Processors and requests are direct objects whose payload is
 * one library pointer, given up on close or collection. A response arrives on a worker's thread,
 * where no Lua state is touched: `postResponse` retains the data and posts an action, and the main
 * loop then calls the handler. The handler has to be set before the first response is delivered.
 */
#include "main_thread_requests.h"

#include <hx/kernel.h>

#include <memory>
#include <utility>

#include "main_loop.h"
#include "quendal/transit_data.h"

namespace qfhost {
namespace {

constexpr const char* kResponseHandler = "qfhost.responseHandler";

using SharedData = std::shared_ptr<QFMessaging_Data>;

// Takes over one reference of the caller's. A shared_ptr calls its deleter for a null pointer as
// well, and that is what `request_L` passes in when there are no values.
SharedData adoptData(QFMessaging_Data* data) {
    return {data, QFMessaging_Data_release};
}

// For a partial response the null becomes nil in Lua. Whatever is neither partial nor done is
// reported as orphaned.
const char* statusName(QFMessaging_RequestStatus status) {
    if (status == QFMessaging_RequestStatus_partial) return nullptr;
    return status == QFMessaging_RequestStatus_done ? "done" : "orphaned";
}

/// Runs on the worker's thread, perhaps while the request is being closed. Hence a ticket, which cannot dangle.
void postResponse(void* ticket, QFMessaging_Request*, QFMessaging_RequestStatus status, QFMessaging_Selector* selector,
                  QFMessaging_Data* data) {
    // Retained here because the action runs after this callback has returned. The action must be
    // copyable, hence shared ownership.
    MainLoop::shared().post([=, values = adoptData(QFMessaging_Data_retain(data))](lua_State* L) {
        lua_getfield(L, LUA_REGISTRYINDEX, kResponseHandler);
        // The ticket is the caller's integer dressed as a pointer and is never dereferenced: 7
        // goes out and comes back as 7.
        lua_pushinteger(L, reinterpret_cast<intptr_t>(ticket));
        lua_pushstring(L, statusName(status));
        QFMessaging_Selector_pushToLua(selector, L);
        // Three fixed arguments plus as many values as the unpacking has pushed.
        lua_call(L, 3 + QFLuaTransitData_unpackToLuaState(values.get(), L), 0);
    });
}

int closeRequest_L(void* payload, lua_State*) {
    QFMessaging_Request_clientReleaseAndClear(static_cast<QFMessaging_Request**>(payload));
    return 0;
}

constexpr HxDirectObjectMethod kRequestMethods[] = {{"close", closeRequest_L}, {"__gc", closeRequest_L}, {}};
constexpr HxDirectObjectClass kRequestClass = {
    .name = "HxMessageRequest",
    .payloadSize = sizeof(QFMessaging_Request*),
    .methods = kRequestMethods,
};

int request_L(void* payload, lua_State* L) {
    void* ticket = reinterpret_cast<void*>(HxLua_checkInteger(L, 2));
    QFMessaging_Selector* selector = QFMessaging_Selector_fromLua(L, 3);
    // Index 1 is the processor object, so the values begin at 4, after ticket and selector.
    const SharedData values = adoptData(lua_gettop(L) > 3 ? QFLuaTransitData_createFromLuaState(L, 4) : nullptr);

    // The object comes first, so that a failed allocation raises before there is a request that
    // nobody owns.
    auto& request = *static_cast<QFMessaging_Request**>(HxDirectObject_checkPushAllocToLua(L, &kRequestClass));
    request = QFMessaging_Processor_externalClientCreateAndEnqueueRequest(
        postResponse, ticket, *static_cast<QFMessaging_Processor**>(payload), 0, selector, values.get());
    return request ? 1 : luaL_error(L, "could not create request");
}

int closeProcessor_L(void* payload, lua_State*) {
    // An explicit close is followed by __gc later on. The exchange leaves null behind, so the same
    // processor is not released twice.
    QFMessaging_Processor_strongRelease(std::exchange(*static_cast<QFMessaging_Processor**>(payload), nullptr));
    return 0;
}

constexpr HxDirectObjectMethod kProcessorMethods[] = {
    {"request", request_L},
    {"close", closeProcessor_L},
    {"__gc", closeProcessor_L},
    {},
};
constexpr HxDirectObjectClass kProcessorClass = {
    .name = "HxMessageProcessor",
    .payloadSize = sizeof(QFMessaging_Processor*),
    .methods = kProcessorMethods,
};

int start_L(lua_State* L) {
    const char* id = HxLua_checkString(L, 1);
    auto& processor = *static_cast<QFMessaging_Processor**>(HxDirectObject_checkPushAllocToLua(L, &kProcessorClass));
    processor = QFMessaging_Processor_createForId(id);
    return processor ? 1 : luaL_error(L, "could not create message processor for selector \"%s\"", id);
}

int setResponseHandler_L(lua_State* L) {
    // Exactly one value remains, nil if there was no argument. A later call replaces the handler,
    // and nil removes it.
    lua_settop(L, 1);
    lua_setfield(L, LUA_REGISTRYINDEX, kResponseHandler);
    return 0;
}

}  // namespace

int openMessageProcessorImp_L(lua_State* L) {
    static constexpr luaL_Reg kFunctions[] = {{"start", start_L}, {"setResponseHandler", setResponseHandler_L}, {}};
    lua_newtable(L);
    luaL_register(L, nullptr, kFunctions);
    return 1;
}

}  // namespace qfhost
