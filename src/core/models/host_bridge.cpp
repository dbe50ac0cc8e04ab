// `HxQFModels`: models whose client is the host's main universe. Values travel in the host's transit queues.

#include <string>

#include "core/models/client_objects.h"
#include "core/models/main_thread_executor.h"
#include "core/threading/processor_registry.h"

namespace qf::models {
namespace {

/// Set before the namespace is first opened, and only read afterwards.
constinit HxQFModels_HostCallbacks hostCallbacks{};

// Unpacking drains the queue. Values are pushed in the order they were queued, and a second unpack
// of the same data finds nothing and gives 0.
struct QueuedValues : QFModels_Data {
    static int unpack(QFModels_Data* data, lua_State* L) {
        for (int count = 0;; ++count) {
            // The number of values is not known beforehand, so room is made for one at a time. Too
            // many raise here instead of overrunning the Lua stack.
            luaL_checkstack(L, 1, "too many values for a model");
            if (!HxTransitQueue_dequeueToLuaState(L, static_cast<QueuedValues*>(data)->queue.get(), 0, 0.0)) {
                return count;
            }
        }
    }
    static constexpr QFModels_DataOperations kOperations = {deleteAs<QueuedValues>, unpack};

    lua::TransitQueue queue;
};

// Both ends count: 3 to 5 queues three values, and 3 to 3 queues one. A last index below the first
// gives data with an empty queue, not null.
ModelData queueValues(lua_State* L, int firstIndex, int lastIndex) {
    lua::TransitQueue queue(HxTransitQueue_createQueue(0));
    for (int index = firstIndex; index <= lastIndex; ++index) HxTransitQueue_enqueueToQueue(L, index, queue.get());
    return ModelData(new QueuedValues{{&QueuedValues::kOperations}, std::move(queue)});
}

// Without values there is no data at all: a top of 2 with a first index of 3 gives null, while a
// top of 4 queues indices 3 and 4.
ModelData queueAllValues(lua_State* L, int firstIndex) {
    return lua_gettop(L) < firstIndex ? nullptr : queueValues(L, firstIndex, lua_gettop(L));
}

/// Calls the observer table's function, without the table, with what `pushArguments` pushes. Its errors are dropped.
void notify(QFModels_Executor* executor, void* context, const char* function, auto pushArguments) {
    // runQueuedWork_L sets this state just before it runs a piece of work, so notify must be
    // called from within such work.
    lua_State* L = static_cast<MainThreadExecutor*>(executor)->state();
    const auto call = [&] {
        if (!pushObserverTable(L, context)) return;
        lua_getfield(L, -1, function);
        // A table may leave out data, error or done, and that event is then skipped. pushArguments
        // gives the number of arguments it pushed.
        if (lua_isfunction(L, -1)) lua_call(L, pushArguments(L), 0);
    };
    if (lua::protect(L, call) != 0) lua_pop(L, 1);
}

/// Only a post's first value reaches the host. A post without values gives nil.
QFModels_ClientData* makeData(QFModels_Observer*, lua_State* L, int firstIndex) {
    const lua::StackGuard guard(L);
    // Turns a missing value into a real nil slot: with a top of 1 and a first index of 2, index 2
    // now exists and can be queued.
    if (lua_gettop(L) < firstIndex) lua_settop(L, firstIndex);
    return queueValues(L, firstIndex, firstIndex).release();
}

void onNext(QFModels_Observer*, QFModels_Executor* executor, QFModels_Model*, void* context, QFModels_Data** data) {
    notify(executor, context, "data", [data](lua_State* L) { return pushValues(L, *data); });
}

void onError(QFModels_Observer*, QFModels_Executor* executor, QFModels_Model*, void* context, const char* text) {
    notify(executor, context, "error", [text](lua_State* L) { return lua::results(L, text); });
}

void onCompleted(QFModels_Observer*, QFModels_Executor* executor, QFModels_Model*, void* context) {
    notify(executor, context, "done", [](lua_State*) { return 0; });
}

// Release does nothing, because the one static observer below is shared by the models opened here
// and must outlive each of them.
constexpr QFModels_ObserverOperations kObserverOperations = {
    [](QFModels_Observer*) {}, makeData, onNext, onError, onCompleted,
};
constinit QFModels_Observer hostObserver{&kObserverOperations};

extern const lua::Class<ModelObject> kModelClass;
const ClientKind kHostClient{kModelClass, &hostObserver, queueAllValues};

// Shared by factories and models, which sit at index 1. Name and table are checked first, so a
// wrong argument raises before a model is opened.
int openFrom(lua_State* L, const auto& self) {
    const char* name = HxLua_checkString(L, 2);
    luaL_checktype(L, 3, LUA_TTABLE);
    openModel(L, kHostClient, self, name);
    return 1;
}

int subModel_L(ModelObject& self, lua_State* L) {
    if (!self.model) lua::raise(L, "Attempt to create subModel of closed model");
    return openFrom(L, self);
}

int sendEvent_L(ModelObject& self, lua_State* L) {
    if (!self.model) lua::raise(L, "Attempt to send Event to a closed model");
    postEvent(L, kHostClient, self, HxLua_checkString(L, 2));
    return 0;
}

int closeModel_L(ModelObject& self, lua_State* L) {
    closeModel(L, self);
    return 0;
}

int modelToString_L(ModelObject& self, lua_State* L) {
    return lua::results(L, self.model ? "HxModel" : "< closed HxModel >");
}

const lua::Method kModelMethods[] = {
    {"__gc", lua::reset<ModelObject>},     {"__tostring", lua::method<modelToString_L>},
    {"subModel", lua::method<subModel_L>}, {"sendEvent", lua::method<sendEvent_L>},
    {"close", lua::method<closeModel_L>},  {},
};
const lua::Class<ModelObject> kModelClass({.name = "HxModel", .methods = kModelMethods});

int makeModel_L(FactoryObject& self, lua_State* L) {
    if (!self.factory) lua::raise(L, "Attempt to make a model from a closed factory");
    return openFrom(L, self);
}

int factoryToString_L(FactoryObject&, lua_State* L) {
    return lua::results(L, "HxModelFactory");
}

const lua::Method kFactoryMethods[] = {
    {"__gc", lua::reset<FactoryObject>},
    {"__tostring", lua::method<factoryToString_L>},
    {"close", lua::reset<FactoryObject>},
    {"makeModel", lua::method<makeModel_L>},
    {},
};
const lua::Class<FactoryObject> kFactoryClass({.name = "HxModelFactory", .methods = kFactoryMethods});

int makeModelFactory_L(lua_State* L) {
    const char* id = HxLua_checkString(L, 1);
    const StrongProcessor server = processorForId(id);
    if (!server) luaL_error(L, "could not create message processor for selector \"%s\"", id);

    // The object is pushed before there is anything for it to own. If pushing it or creating the
    // executor raises, its factory is still empty.
    FactoryObject& object = kFactoryClass.push(L);
    Owned<QFModels_Executor> executor = MainThreadExecutor::create(L, hostCallbacks);
    object.factory.reset(QFModels_Factory_clientOpen(executor.release(), QFLuaModels_createServer(server.get())));
    return 1;
}

int openNamespace_L(lua_State* L) {
    static constexpr luaL_Reg kFunctions[] = {{"makeModelFactory", lua::entry<makeModelFactory_L>}, {}};
    if (!HxLuaState_isMainUniverse(L)) lua::raise(L, "Must be called from Corvantis main universe");
    return lua::pushModule(L, kFunctions);
}

}  // namespace
}  // namespace qf::models

// Copies the callbacks, so the caller's struct may go away afterwards. Null gives null and leaves
// the stored callbacks as they were. Each executor takes its own copy when its factory is made.
HxQFModels_NamespaceFactory HxQFModels_getNamespaceFactory(const HxQFModels_HostCallbacks* callbacks) {
    if (!callbacks) return nullptr;
    qf::models::hostCallbacks = *callbacks;
    return qf::lua::entry<qf::models::openNamespace_L>;
}
