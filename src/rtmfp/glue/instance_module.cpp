// The Lua class QFRtmfpInstanceImp.

#include <algorithm>

#include "core/lua/binding/object.h"
#include "core/lua/ks_data.h"
#include "core/lua/namespace.h"
#include "core/processor/lua_work.h"
#include "quendal/rtmfp.h"
#include "rtmfp/glue/running_instance.h"

namespace qf::rtmfp {
namespace {

struct QFRtmfpInstanceImp {
    std::unique_ptr<RunningInstance> instance;
    uint32_t serialNumber = 0;
};

constexpr int kSelf = 1;

void assertArgumentCount(lua_State* L, int count) {
    if (lua_gettop(L) != count) HxLua_errorText(L, "Assertion failed: lua_gettop( L ) == %d", count);
}

std::optional<uint16_t> checkPort(lua_State* L, int index) {
    const int64_t port = HxLua_checkInteger(L, index);
    return std::in_range<uint16_t>(port) ? std::optional(static_cast<uint16_t>(port)) : std::nullopt;
}

Priority checkPriority(lua_State* L, int index) {
    constexpr Priority kNormal = 3;
    constexpr std::pair<std::string_view, Priority> kNames[] = {{"lowest", 0}, {"low", 2}, {"high", 4}, {"highest", 7}};
    const std::string_view wanted = lua::checkString(L, index);
    for (const auto& [name, priority] : kNames) {
        if (name == wanted) return priority;
    }
    return kNormal;
}

/// A number that is out of range, at either end, stands for the largest buffer.
uint32_t checkCapacity(lua_State* L, int index) {
    const int64_t capacity = HxLua_checkInteger(L, index);
    return std::in_range<uint32_t>(capacity) ? static_cast<uint32_t>(capacity) : UINT32_MAX;
}

Duration checkDuration(lua_State* L, int index) {
    return static_cast<Duration>(std::clamp<int64_t>(HxLua_checkInteger(L, index), 0, INT32_MAX));
}

/// A flow GUID becomes the flow's metadata, a text that ends at a zero byte.
RecordRef flowRecord(lua_State* L, RecordType type) {
    auto record = makeRef<QFRtmfpMessageRecord>(type);
    record->flowGuid = lua::checkCString(L, 3);
    return record;
}

/// Gives the record an observable of the callback, which is the method's result.
int post(QFRtmfpInstanceImp& self, lua_State* L, RecordRef record) {
    // The observable wants its callback first. Self stays on the stack, lest making the observable collect it.
    lua_pushvalue(L, kSelf);
    lua_remove(L, kSelf);
    record->observable = Observable::pushNew(L);
    if (self.instance) {
        self.instance->pipe().post(std::move(record));
    } else {
        record->turnAway();
    }
    return 1;
}

int run_L(QFRtmfpInstanceImp& self, lua_State* L) {
    assertArgumentCount(L, 1);
    if (self.instance && !self.instance->run()) lua::raise(L, "Unable to start the QF RTMFP run loop");
    return 0;
}

int getInstancePort_L(QFRtmfpInstanceImp& self, lua_State* L) {
    assertArgumentCount(L, 1);
    return lua::results(L, self.instance ? self.instance->boundPort() : 0);
}

int closeInstance_L(QFRtmfpInstanceImp& self, lua_State* L) {
    assertArgumentCount(L, 2);
    return post(self, L, makeRef<QFRtmfpMessageRecord>(RecordType::close));
}

int openFlow_L(QFRtmfpInstanceImp& self, lua_State* L) {
    assertArgumentCount(L, 7);
    RecordRef record = flowRecord(L, RecordType::openFlow);
    record->host = lua::checkCString(L, 4);
    record->port = checkPort(L, 5);
    record->priority = checkPriority(L, 6);
    record->sendBufferCapacity = checkCapacity(L, 7);
    return post(self, L, std::move(record));
}

int openReturnFlow_L(QFRtmfpInstanceImp& self, lua_State* L) {
    assertArgumentCount(L, 5);
    RecordRef record = flowRecord(L, RecordType::openReturnFlow);
    record->priority = checkPriority(L, 4);
    record->sendBufferCapacity = checkCapacity(L, 5);
    return post(self, L, std::move(record));
}

int request_L(QFRtmfpInstanceImp& self, lua_State* L) {
    assertArgumentCount(L, 7);
    // The frame gives the JSON a length, but the peer reads it, and the GUID in it, only up to a zero byte.
    const char* requestGuid = lua::checkCString(L, 3);
    const char* flowGuid = lua::checkCString(L, 4);
    const char* json = lua::checkCString(L, 5);
    Ref<QFMessaging_Data> payload(lua::toData(L, 6));
    if (!payload) lua::raise(L, "Expected KSData as data parameter, received Non-KSData.");

    auto record = makeRef<QFRtmfpMessageRecord>(HxLua_checkBoolean(L, 7) ? RecordType::request : RecordType::send);
    record->requestGuid = requestGuid;
    record->flowGuid = flowGuid;
    record->json = json;
    record->payload = std::move(payload);
    return post(self, L, std::move(record));
}

int cancelRequest_L(QFRtmfpInstanceImp& self, lua_State* L) {
    assertArgumentCount(L, 2);
    const char* requestGuid = lua::checkCString(L, 2);
    if (self.instance) self.instance->pipe().cancel(requestGuid);
    return 0;
}

int modifyFlowSession_L(QFRtmfpInstanceImp& self, lua_State* L) {
    assertArgumentCount(L, 7);
    RecordRef record = flowRecord(L, RecordType::modifyFlowSession);
    record->sessionParameters = {checkDuration(L, 4), checkDuration(L, 5), checkDuration(L, 6), checkDuration(L, 7)};
    return post(self, L, std::move(record));
}

template <RecordType type>
int closeFlow_L(QFRtmfpInstanceImp& self, lua_State* L) {
    assertArgumentCount(L, 3);
    return post(self, L, flowRecord(L, type));
}

int registerCompletionHandler_L(QFRtmfpInstanceImp&, lua_State* L) {
    CompletionHandler::install(L, 2);
    return 0;
}

int toString_L(QFRtmfpInstanceImp& self, lua_State* L) {
    return lua::results(L, "QFRtmfpInstanceImp_" + std::to_string(self.serialNumber));
}

int collect_L(QFRtmfpInstanceImp& self, lua_State* L) {
    if (self.instance && !self.instance->pipe().isClosed()) {
        HxLua_dprintf(L, "QFRtmfpInstanceImp was scheduled for GC before it was properly closed");
    }
    self = {};
    return 0;
}

int construct_L(lua_State* L);

const lua::Method kMethods[] = {
    {"__gc", lua::method<collect_L>},
    {"__tostring", lua::method<toString_L>},
    {"run", lua::method<run_L>},
    {"getInstancePort", lua::method<getInstancePort_L>},
    {"closeInstance", lua::method<closeInstance_L>},
    {"openFlow", lua::method<openFlow_L>},
    {"openReturnFlow", lua::method<openReturnFlow_L>},
    {"request", lua::method<request_L>},
    {"cancelRequest", lua::method<cancelRequest_L>},
    {"modifyFlowSession", lua::method<modifyFlowSession_L>},
    {"closeSendFlow", lua::method<closeFlow_L<RecordType::closeSendFlow>>},
    {"closeRecvFlow", lua::method<closeFlow_L<RecordType::closeRecvFlow>>},
    {"registerCompletionHandler", lua::method<registerCompletionHandler_L>},
    {},
};

const lua::Class<QFRtmfpInstanceImp> kClass({.name = "QFRtmfpInstanceImp",
                                             .constructor = lua::constructor<construct_L>,
                                             .methods = kMethods});

Sockaddr listeningAddress(uint16_t port, bool loopbackOnly) {
    return Sockaddr({.family = AddressFamily::ipv4,
                     .address = loopbackOnly ? std::array<uint8_t, 16>{127, 0, 0, 1} : std::array<uint8_t, 16>{},
                     .port = port});
}

int construct_L(lua_State* L) {
    static std::atomic<uint32_t> lastSerialNumber{0};

    lua::assertThat(L, lua_gettop(L) >= 4, "lua_gettop( L ) >= 4");
    const std::string_view identity = lua::checkString(L, 2);
    const auto port = checkPort(L, 3);
    const bool loopbackOnly = HxLua_checkBoolean(L, 4);
    const uint32_t serialNumber = ++lastSerialNumber;

    auto wakeUp = platform::WakeUp::create();
    if (!wakeUp) lua::raise(L, "Unable to setup QF RTMFP Notify Pipe");
    auto instance =
        std::make_unique<RunningInstance>(identity, std::move(*wakeUp), CompletionHandler(currentProcessor(L)));
    if (!port || !instance->addInterface(listeningAddress(*port, loopbackOnly))) {
        lua::raise(L, loopbackOnly ? "Unable to Add IPv4 loopback UDP socket" : "Unable to Add UDP socket");
    }
    kClass.push(L, std::move(instance), serialNumber);
    return 1;
}

int openQFRtmfpInstanceImp_L(lua_State* L) {
    kClass.pushConstructor(L);
    return 1;
}

const luaL_Reg kModules[] = {{"QFRtmfpInstanceImp", lua::entry<openQFRtmfpInstanceImp_L>}, {}};

}  // namespace
}  // namespace qf::rtmfp

void QFRtmfp_initialize() {
    static const qf::lua::Namespace registered("QFRtmfp", qf::rtmfp::kModules);
}
