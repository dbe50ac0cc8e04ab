#include "core/processor/messaging_modules.h"

#include "core/lua/binding/object.h"
#include "core/processor/lua_processor.h"
#include "core/processor/transit_data.h"
#include "core/threading/processor_registry.h"
#include "quendal/lua_support.h"

namespace qf {
namespace {

int pushDescription(lua_State* L, const char* className, const Selector* subject, bool isOpen) {
    lua_pushfstring(L, "%s( \"%s\"%s )", className, QFMessaging_Selector_toText(subject), isOpen ? "" : " CLOSED");
    return 1;
}

/// The values from `first` to the top, ready to travel; empty when there are none.
Ref<Data> valuesFrom(lua_State* L, int first) {
    return lua_gettop(L) >= first ? packValues(L, first) : nullptr;
}

// QFMessagingProcessor

struct ProcessorObject {
    Selector* id = nullptr;
    WeakProcessor processor;
    /// Empty for a processor's reference to itself, which must not keep it running.
    StrongProcessor keepRunning;
};

int releaseProcessor(ProcessorObject& self, lua_State*) {
    self = {.id = self.id};
    return 0;
}

int closeProcessor(ProcessorObject& self, lua_State* L) {
    lua::willClose(L, 1);
    return releaseProcessor(self, L);
}

int describeProcessor(ProcessorObject& self, lua_State* L) {
    return pushDescription(L, "QFMessagingProcessor", self.id, bool(self.processor));
}

const lua::Method kProcessorMethods[] = {
    {"close", lua::method<closeProcessor>},
    {"__gc", lua::method<releaseProcessor>},
    {"__tostring", lua::method<describeProcessor>},
    {},
};

int createForId_L(lua_State* L);

const lua::Class<ProcessorObject> kProcessorClass({.name = "QFMessagingProcessor",
                                                   .constructor = lua::constructor<createForId_L>,
                                                   .methods = kProcessorMethods});

int createForId_L(lua_State* L) {
    lua::assertThat(L, lua_gettop(L) == 2, "lua_gettop( L ) == 2");
    Selector* id = QFMessaging_Selector_fromLua(L, 2);
    Processor* current = QFLuaMessagingProcessor_getCurrentProcessor(L);
    const StrongProcessor processor = id->text == ":self:" ? strongRef(current) : processorForId(id->text);
    if (!processor) lua::raise(L, "could not create message processor for selector \"" + id->text + "\"");

    kProcessorClass.push(L, id, WeakProcessor(processor.get()), processor == current ? nullptr : processor);
    return 1;
}

// What both sides of a request share.

template <class Reference>
struct RequestObject {
    Selector* selector = nullptr;
    Reference request;
};

template <class Reference>
int getRawRequestRef(RequestObject<Reference>& self, lua_State* L) {
    lua::pushPointer(L, self.request.get());
    return 1;
}

/// Letting go cancels a client's request, and orphans one that a worker has not answered.
template <class Reference>
int closeRequest(RequestObject<Reference>& self, lua_State*) {
    self.request.reset();
    return 0;
}

// QFMessagingRequest

using ClientObject = RequestObject<ClientRequest>;

int setPriority(ClientObject& self, lua_State* L) {
    const auto priority = saturateTo<int32_t>(luaL_checknumber(L, 2));
    if (self.request) self.request->setPriority(priority);
    return 0;
}

int describeClient(ClientObject& self, lua_State* L) {
    return pushDescription(L, "QFMessagingRequest", self.selector, bool(self.request));
}

const lua::Method kClientMethods[] = {
    {"setPriority", lua::method<setPriority>},
    {"getRawRequestRef", lua::method<getRawRequestRef<ClientRequest>>},
    {"close", lua::method<closeRequest<ClientRequest>>},
    {"__gc", lua::method<closeRequest<ClientRequest>>},
    {"__tostring", lua::method<describeClient>},
    {},
};

int createRequest_L(lua_State* L);

const lua::Class<ClientObject> kClientClass({.name = "QFMessagingRequest",
                                             .constructor = lua::constructor<createRequest_L>,
                                             .methods = kClientMethods});

/// Takes a '+' (overtake at the worker) or a '-' (do not overtake at the client) off the selector.
RequestOptions takeOptions(Selector*& name) {
    const bool urgent = name->text.starts_with('+');
    const bool patient = name->text.starts_with('-');
    if (urgent || patient) name = selector(std::string_view(name->text).substr(1));
    return {.placement = urgent ? Placement::front : Placement::back,
            .firstResponse = patient ? Placement::back : Placement::front};
}

int createRequest_L(lua_State* L) {
    lua::assertThat(L, lua_gettop(L) >= 3, "lua_gettop( L ) >= 3");
    const WeakProcessor worker(toProcessor(L, 2));
    lua::assertThat(L, bool(worker), "workerProcessorRef != 0");
    Selector* name = QFMessaging_Selector_fromLua(L, 3);
    const RequestOptions options = takeOptions(name);

    Processor* client = QFLuaMessagingProcessor_getCurrentProcessor(L);
    if (!client) {
        HxLua_dumpTraceback(L, "Attempting to send a message, but not in a client thread. Huh.");
        HxLua_errorText(L, "Attempting to send a message, but not in a client thread.");
    }
    ClientRequest request = Request::send({WeakProcessor(client)}, worker.get(), name, valuesFrom(L, 4), options);
    if (!request) lua::raise(L, "could not create request");

    kClientClass.push(L, name, std::move(request));
    return 1;
}

// QFMessagingRequest_worker

using WorkerObject = RequestObject<WorkerRequest>;

RequestStatus checkStatus(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return RequestStatus::partial;
    if (lua::toString(L, index) == "done") return RequestStatus::done;
    lua::raise(L, std::string("illegal requestStatus (arg #2): must be nil or 'done', was \"") +
                      ksl_toString(L, index) + "\"");
}

int send(WorkerObject& self, lua_State* L) {
    const RequestStatus status = checkStatus(L, 2);
    // `lua_tostring` turns a number into its text in place.
    Selector* name = lua_tostring(L, 3) ? QFMessaging_Selector_fromLua(L, 3) : nullptr;
    Ref<Data> values = self.request ? valuesFrom(L, 4) : nullptr;
    return lua::results(L, self.request && self.request->respond(status, name, std::move(values)));
}

int describeWorker(WorkerObject& self, lua_State* L) {
    return pushDescription(L, "QFMessagingRequest_worker", self.selector, bool(self.request));
}

const lua::Method kWorkerMethods[] = {
    {"send", lua::method<send>},
    {"getRawRequestRef", lua::method<getRawRequestRef<WorkerRequest>>},
    {"close", lua::method<closeRequest<WorkerRequest>>},
    {"__gc", lua::method<closeRequest<WorkerRequest>>},
    {"__tostring", lua::method<describeWorker>},
    {},
};

const lua::Class<WorkerObject> kWorkerClass({.name = "QFMessagingRequest_worker", .methods = kWorkerMethods});

}  // namespace

int openMessagingProcessor_L(lua_State* L) {
    lua_newtable(L);
    kProcessorClass.pushConstructor(L);
    lua_setfield(L, -2, "createForId");
    return 1;
}

int openMessagingRequest_L(lua_State* L) {
    lua_newtable(L);
    kClientClass.pushConstructor(L);
    lua_setfield(L, -2, "create");
    return 1;
}

Processor* toProcessor(lua_State* L, int index) {
    const ProcessorObject* object = kProcessorClass.to(L, index);
    return object ? object->processor.get() : nullptr;
}

Processor* checkProcessor(lua_State* L, int index) {
    return kProcessorClass.check(L, index).processor.get();
}

void pushWorkerRequest(lua_State* L, Request& request) {
    kWorkerClass.push(L, request.selector(), WorkerRequest(&request));
}

}  // namespace qf
