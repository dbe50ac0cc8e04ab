/*
 * Lets Lua code on a message processor use models that a processor serves. luaopen_QFModels offers
 * openFactory, which joins an executor for the calling processor to a server for the given one.
 * Models are opened from the factory or from another model, each with an observer table that also
 * keeps the model object alive. What the server posts comes back as work through dispatch, and
 * notify turns it into a method call on that table, using the Lua state that the executor holds
 * while work runs.
 */
#include "core/models/lua_client.h"

#include "core/models/client_objects.h"
#include "core/models/dispatch.h"
#include "core/processor/messaging_modules.h"
#include "core/threading/lock_object.h"

namespace qf::models {
namespace {

struct LuaClientExecutor : QFModels_Executor {
    /// Weak, because the processor's own universe owns the factory.
    WeakProcessor processor;
    /// The Lua state of the work that is running.
    lua_State* state = nullptr;
};

bool dispatch(void*, QFModels_Executor* base, QFModels_ExecutorFunction fn, void* arg, QFModels_Cleanup cleanup) {
    auto* executor = static_cast<LuaClientExecutor*>(base);
    // The weak reference is made strong for the handover. Going to the back keeps deliveries in
    // the order in which they were scheduled.
    return dispatchToProcessor(strongRef(executor->processor.get()), Placement::back, executor, fn, {arg, cleanup});
}

constexpr QFModels_ExecutorOperations kExecutorOperations = {
    dispatch,
    deleteAs<LuaClientExecutor>,
    LockOf<QFMessaging_LockObject>::make,
};

/// Calls `observerTable:method(...)` with what `pushArguments` pushes. Its errors are dropped.
void notify(QFModels_Executor* executor, void* context, const char* method, auto pushArguments) {
    lua_State* L = static_cast<LuaClientExecutor*>(executor)->state;
    const auto call = [&] {
        if (!pushObserverTable(L, context)) return;
        lua_getfield(L, -1, method);
        // Swaps table and method, so that the table becomes the first argument. With two pushed
        // values the call has 3 arguments. A method the table lacks is called as nil, and that
        // error is dropped too.
        lua_insert(L, -2);
        lua_call(L, 1 + pushArguments(L), 0);
    };
    if (lua::protect(L, call) != 0) lua_pop(L, 1);
}

QFModels_ClientData* makeData(QFModels_Observer*, lua_State* L, int firstIndex) {
    return dataOfValues(L, firstIndex).release();
}

void onNext(QFModels_Observer*, QFModels_Executor* executor, QFModels_Model*, void* context, QFModels_Data** data) {
    notify(executor, context, "onNext", [data](lua_State* L) { return pushValues(L, *data); });
}

void onError(QFModels_Observer*, QFModels_Executor* executor, QFModels_Model*, void* context, const char* text) {
    notify(executor, context, "onError", [text](lua_State* L) { return lua::results(L, text); });
}

void onCompleted(QFModels_Observer*, QFModels_Executor* executor, QFModels_Model*, void* context) {
    notify(executor, context, "onCompleted", [](lua_State*) { return 0; });
}

constexpr QFModels_ObserverOperations kObserverOperations = {
    [](QFModels_Observer*) {}, makeData, onNext, onError, onCompleted,
};
constinit QFModels_Observer luaObserver{&kObserverOperations};

extern const lua::Class<ModelObject> kModelClass;
const ClientKind kLuaClient{kModelClass, &luaObserver, dataOfValues};

void checkOpen(lua_State* L, const ModelObject& self, const char* method) {
    if (!self.model) luaL_error(L, "model appears to have been closed before call to %s", method);
}

/// Opens a model that lives for as long as its observer table is reachable.
int openAnchored(lua_State* L, const auto& self) {
    constexpr int kObserverTable = 3;
    // The key is the object's address, by which closeModel_L finds the entry again. The stack then
    // holds model, key, model; the rawset takes the top two and leaves the model as the result.
    lua::pushPointer(L, &openModel(L, kLuaClient, self, luaL_checkstring(L, 2)));
    lua_pushvalue(L, -2);
    // Raw, so that a metatable on the caller's table cannot redirect the entry.
    lua_rawset(L, kObserverTable);
    return 1;
}

int openSubModel_L(ModelObject& self, lua_State* L) {
    luaL_checktype(L, 3, LUA_TTABLE);
    checkOpen(L, self, "openModel");
    return openAnchored(L, self);
}

int postEvent_L(ModelObject& self, lua_State* L) {
    checkOpen(L, self, "postEvent");
    postEvent(L, kLuaClient, self, luaL_checkstring(L, 2));
    return 0;
}

int value_L(ModelObject& self, lua_State* L) {
    checkOpen(L, self, "value");
    // The environment is the observer table, the same one from which closeModel_L removes the
    // model's entry.
    lua_getfenv(L, 1);
    return 1;
}

int closeModel_L(ModelObject& self, lua_State* L) {
    // Takes out the entry that openAnchored made, so the observer table no longer keeps the closed
    // object alive. The argument at index 1 still holds it during this call.
    lua_getfenv(L, 1);
    lua::pushPointer(L, &self);
    lua_pushnil(L);
    lua_rawset(L, -3);
    closeModel(L, self);
    return 0;
}

const lua::Method kModelMethods[] = {
    {"close", lua::method<closeModel_L>},       {"postEvent", lua::method<postEvent_L>},
    {"openModel", lua::method<openSubModel_L>}, {"value", lua::method<value_L>},
    {"__gc", lua::reset<ModelObject>},          {},
};
const lua::Class<ModelObject> kModelClass({.name = "QFModels_LuaModel", .methods = kModelMethods});

int openModel_L(FactoryObject& self, lua_State* L) {
    luaL_checktype(L, 3, LUA_TTABLE);
    if (!self.factory) lua::raise(L, "factory appears to have been closed before call to openModel");
    return openAnchored(L, self);
}

const lua::Method kFactoryMethods[] = {
    {"openModel", lua::method<openModel_L>},
    {"close", lua::reset<FactoryObject>},
    {"__gc", lua::reset<FactoryObject>},
    {},
};
const lua::Class<FactoryObject> kFactoryClass({.name = "QFModels_LuaFactory", .methods = kFactoryMethods});

int openFactory_L(lua_State* L) {
    const StrongProcessor server = strongRef(checkProcessor(L, 1));
    WeakProcessor client = currentProcessor(L);
    if (!client) lua::raise(L, "QFModels.openFactory must be called from a message processor");

    // Pushed before the executor exists: pushing can raise, and nothing would then free an
    // executor made with new. Once passed to clientOpen, the executor belongs to the factory.
    FactoryObject& object = kFactoryClass.push(L);
    auto* executor = new LuaClientExecutor{{&kExecutorOperations}, std::move(client)};
    object.factory.reset(QFModels_Factory_clientOpen(executor, QFLuaModels_createServer(server.get())));
    return 1;
}

}  // namespace
}  // namespace qf::models

int qf::luaopen_QFModels(lua_State* L) {
    static constexpr luaL_Reg kFunctions[] = {{"openFactory", lua::entry<models::openFactory_L>}, {}};
    return lua::pushModule(L, kFunctions);
}
