// `QFBonjourImpRx_native`. Each function checks its arguments, posts one task and returns an observable.

#include <thread>

#include "core/lua/binding/values.h"
#include "quendal/zeroconf.h"
#include "zeroconf/bonjour/lua/rx_delegate.h"
#include "zeroconf/bonjour/system_handler.h"

namespace qf::zeroconf::bonjour::lua {
namespace {

using namespace qf::lua;

/// The thread that waits for each operation in turn, so that Lua never does, and results come in the order of calls.
struct QFBonjourRxProcessor final : common::QFActiveObject {
    // Allocated once and never deleted, so no destructor runs at exit while a task may still be
    // waiting.
    static QFBonjourRxProcessor& instance() {
        static auto& processor = *new QFBonjourRxProcessor;
        return processor;
    }

    QFBonjourRxProcessor() : QFActiveObject("zeroconf-tasks") {}
};

// Tasks on the processor's thread share this one handler and may block on its futures, because the
// handler does its work on a different thread.
QFBonjour& handler() {
    return QFBonjourHandlerImpWin32::instance();
}

/// One call of a module function: its observable, which is on top of the stack until the function returns.
class Call {
public:
    explicit Call(lua_State* L) {
        constexpr int kMostArguments = 7;
        // Pads missing arguments with nil and drops surplus ones, so the observable always lands
        // at index 8 and the checks can use fixed indexes. Arguments are read from index 2 on. A
        // Call must therefore be made before any argument is checked.
        lua_settop(L, kMostArguments);
        observable = Observable::pushNew(L);
    }

    /// Has the result of `task()` sent to the observable.
    template <class Task>
    int answerWith(Task task) const {
        // The task runs after the Lua function has returned, so it must own copies of what it
        // needs and must not touch the Lua state.
        QFBonjourRxProcessor::instance().post([target = observable, task] { sendResult(*target, task()); });
        return 1;
    }

    Ref<Observable> observable;
};

/// A name, type or domain: the daemon takes C texts, so a zero byte raises rather than cutting it short.
const char* checkName(lua_State* L, int index) {
    return withoutZeroByte(L, index, checkStringOrNumber(L, index));
}

const char* optName(lua_State* L, int index) {
    return lua_isnoneornil(L, index) ? "" : checkName(L, index);
}

int64_t checkWholeNumber(lua_State* L, int index) {
    // Saturation keeps a huge number such as 1e300 at the limit of the type, where a plain cast
    // would be undefined.
    return saturateTo<int64_t>(luaL_checknumber(L, index));
}

// Zero counts as a missing id and raises with the given name. A negative number passes and wraps:
// -1 becomes 18446744073709551615.
uint64_t checkId(lua_State* L, int index, const std::string& name) {
    const int64_t id = checkWholeNumber(L, index);
    if (id == 0) raise(L, name + " is mandatory.");
    return static_cast<uint64_t>(id);
}

uint16_t checkPort(lua_State* L, int index) {
    const int64_t port = checkWholeNumber(L, index);
    if (port == 0) raise(L, "Name, type and port are mandatory.");
    // Port 65535 passes; 65536 and -1 raise. The check works on the 64-bit number, because after
    // the cast to 16 bits 65536 would look like 0.
    if (port < 1 || port > UINT16_MAX) raise(L, "Port out of range.");
    return static_cast<uint16_t>(port);
}

// Anything but a table gives an empty map. The index must be positive, since the pushes of the
// loop shift what a negative one refers to. The loop leaves the stack as it found it, with the
// observable on top.
TxtMap optTxt(lua_State* L, int index) {
    TxtMap txt;
    if (!lua_istable(L, index)) return txt;
    for (lua_pushnil(L); lua_next(L, index); lua_pop(L, 1)) {
        // Tests the exact type, because lua_isstring() also accepts numbers, and converting a
        // number key to text in place would confuse lua_next().
        if (lua_type(L, -2) != LUA_TSTRING) raise(L, "TXT record key must be a string.");
        if (!lua_isstring(L, -1)) {
            luaL_argerror(L, index, lua_pushfstring(L, "string expected, got %s", luaL_typename(L, -1)));
        }
        const std::string_view key = *toString(L, -2);
        if (key.find('\0') != std::string_view::npos)
            raiseItemError(L, index, "TXT record key", "contains a zero byte");
        txt[std::string(key)] = checkStringOrNumber(L, -1);
    }
    return txt;
}

int start_L(lua_State* L) {
    return Call(L).answerWith([] { return handler().start().get(); });
}

int stop_L(lua_State* L) {
    return Call(L).answerWith([] { return handler().stop().get(); });
}

int publishService_L(lua_State* L) {
    const Call call(L);
    QFBonjourService service;
    service.name = checkName(L, 2);
    service.type = checkName(L, 3);
    service.port = checkPort(L, 4);
    service.txt = optTxt(L, 5);
    // An absent flag means renaming is allowed, as in the default of QFBonjourService.
    service.autoRename = toBoolean(L, 6).value_or(true);
    service.domain = optName(L, 7);
    return call.answerWith([service] { return handler().publishService(service).get(); });
}

int updatePublishedService_L(lua_State* L) {
    const Call call(L);
    const uint64_t id = checkId(L, 2, "serviceId");
    // The captures are evaluated before anything is posted, so a bad argument raises in the caller
    // and leaves no task behind.
    return call.answerWith([id, txt = optTxt(L, 3)] { return handler().updatePublishedService(id, txt).get(); });
}

int stopPublishService_L(lua_State* L) {
    const Call call(L);
    return call.answerWith([id = checkId(L, 2, "serviceId")] { return handler().stopPublishService(id).get(); });
}

int browseForServices_L(lua_State* L) {
    const Call call(L);
    QFBonjourService service;
    service.type = checkName(L, 2);
    // Only a string or a number sets the domain. Any other value is ignored and leaves it empty,
    // which stands for the default domains.
    if (lua_isstring(L, 3)) service.domain = checkName(L, 3);
    return call.answerWith([service] { return handler().browseForServices(service).get(); });
}

int stopBrowseForServices_L(lua_State* L) {
    const Call call(L);
    const uint64_t id = checkId(L, 2, "browseRequestId");
    return call.answerWith([id] { return handler().stopBrowseForServices(id).get(); });
}

int resolveService_L(lua_State* L) {
    const Call call(L);
    const std::string name = checkName(L, 2);
    const std::string type = checkName(L, 3);
    const std::string domain = checkName(L, 4);
    return call.answerWith([=] { return handler().resolveService(name, type, domain).get(); });
}

int stopResolveService_L(lua_State* L) {
    const Call call(L);
    return call.answerWith([id = checkId(L, 2, "resolveRequestId")] { return handler().stopResolveService(id).get(); });
}

int sleep_L(lua_State* L) {
    const Call call(L);
    // The sleep occupies the processor's thread, so it also delays every call made after it:
    // following sleep(5), a start() begins at least five seconds later. A negative number does not
    // wait.
    return call.answerWith([seconds = saturateTo<int32_t>(luaL_checknumber(L, 2))] {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        return ResultValue();
    });
}

// Takes over the heap-allocated pointer that observable_L passed as context and frees it, so it
// may run only once for each context. The job has its own copy, which keeps the delegate alive
// until the removal is posted to the handler.
void removeDelegate(void* context, Observable*, int) {
    const std::unique_ptr<std::shared_ptr<Delegate>> owner(static_cast<std::shared_ptr<Delegate>*>(context));
    QFBonjourRxProcessor::instance().post([delegate = *owner] { handler().removeDelegate(delegate); });
}

int observable_L(lua_State* L) {
    const Call call(L);
    const std::shared_ptr<Delegate> delegate = makeRxDelegate(call.observable);
    QFBonjourRxProcessor::instance().post([delegate, observable = call.observable] {
        // Success sends nothing and leaves the observable open for events; only a failed
        // registration ends it.
        const ResultValue result = handler().addDelegate(delegate).get();
        if (result.code != ResultCode::success) sendResult(*observable, result);
    });
    // The handler holds delegates weakly, so the observable owns this one. The cancel handler is set here, on the
    // thread that ends the observable, and the removal that it posts queues behind the registration.
    call.observable->setCancelHandler(removeDelegate, new std::shared_ptr<Delegate>(delegate));
    return 1;
}

// The names are those that Lua scripts call. The empty entry at the end marks the end of the list.
const luaL_Reg kFunctions[] = {
    {"start", entry<start_L>},
    {"publishService", entry<publishService_L>},
    {"updatePublishedService", entry<updatePublishedService_L>},
    {"stopPublishService", entry<stopPublishService_L>},
    {"browseForServices", entry<browseForServices_L>},
    {"stopBrowseForServices", entry<stopBrowseForServices_L>},
    {"resolveService", entry<resolveService_L>},
    {"stopResolveService", entry<stopResolveService_L>},
    {"stop", entry<stop_L>},
    {"sleep", entry<sleep_L>},
    {"observable", entry<observable_L>},
    {},
};

}  // namespace
}  // namespace qf::zeroconf::bonjour::lua

// Lua's require finds this function by its name, which must stay "luaopen_" followed by the module
// name.
int luaopen_QFBonjourImpRx_native(lua_State* L) {
    return qf::lua::pushModule(L, qf::zeroconf::bonjour::lua::kFunctions);
}
