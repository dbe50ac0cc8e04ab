// From a message to the Lua function that handles it.

#include "core/processor/lua_processor.h"

#include <algorithm>
#include <cstdio>

#include "core/lua/binding/registry.h"
#include "core/processor/lua_work.h"
#include "core/processor/messaging_modules.h"
#include "core/processor/thread_statistics.h"
#include "core/processor/transit_data.h"

using namespace qf;

namespace {

// Counts full collection cycles, not steps. A new request sets the count back to 3 instead of
// adding to it.
constexpr int kIdleCollectionCycles = 3;
constexpr int kIdleCollectionStep = 100;

/// What standard error is told about each `LuaHandler`.
struct HandlerReports {
    // Empty where a missing handler is passed over in silence. The text is written as it stands,
    // so it brings its own newline.
    const char* whenMissing;
    const char* activity;
    bool namesSelector;
};

// Not const: the rows' addresses are the handlers' registry keys.
HandlerReports handlerReports[] = {
    {"", "external message", true},
    {"Lua message handler receiving a request, but registerRequestDispatchHandler was not called\n", "message", true},
    {"Odd. Lua message handler receiving a response to a message, but registerResponseDispatchHandler was not called\n",
     "response to message", true},
    {"Lua message handler receiving a request, but registerPriorityChangeHandler was not called\n",
     "priority change for message", true},
    {"Odd. Lua message handler receiving an pulse message, but registerPulseHandler was not called\n", "pulse message"},
    {"", "idle message"},
    {"", "terminate message"},
};

// Keeps the spare coroutine reachable, since the collector would otherwise free it while
// spareThread_ still points to it.
lua::RegistryKey spareThreadKey;
lua::RegistryKey dispatcherKey;

/// Calls the registered handler with what `pushArguments` pushes.
template <class PushArguments>
void callHandler(lua_State* L, LuaHandler handler, const Selector* subject, PushArguments pushArguments) {
    const HandlerReports& reports = handlerReports[static_cast<size_t>(handler)];
    lua_settop(L, 0);
    lua::pushRegistered(L, &reports);
    if (lua_isnil(L, 1)) {
        std::fputs(reports.whenMissing, stderr);
        return;
    }
    // Runs outside the protected call below, so an error raised while pushing is caught by
    // LuaProcessor::run(), which then gives up the coroutine.
    pushArguments();
    // The function sits at index 1, so everything above it is an argument: a priority change
    // pushes a pointer and a number, the top is 3 and 2 arguments are passed. An error caught here
    // leaves the coroutine in use.
    if (lua_pcall(L, lua_gettop(L) - 1, 0, 0) == 0) return;

    std::string activity = reports.activity;
    if (reports.namesSelector) activity += " " + (subject ? subject->text : "(null)");
    std::fprintf(stderr, "Uncaught Lua error while processing %s: %s\n", activity.c_str(), lua::errorText(L).c_str());
}

void callHandler(lua_State* L, LuaHandler handler) {
    callHandler(L, handler, nullptr, [] {});
}

void pushSelectorAndValues(lua_State* L, Selector* selector, Data* data) {
    QFMessaging_Selector_pushToLua(selector, L);
    unpackValues(L, data);
}

// A partial response has a null name; a status that is neither partial nor orphaned counts as
// done.
const char* nameOf(RequestStatus status) {
    if (status == RequestStatus::partial) return nullptr;
    return status == RequestStatus::orphaned ? "orphaned" : "done";
}

/// One Lua function runs every call, so a message costs the collector nothing of its own.
struct Call {
    void (*run)(void* body, lua_State* L);
    void* body;
};

int dispatch_L(lua_State* L) {
    // Read before the stack is cleared. The Call lives in the C++ frame of LuaProcessor::run(),
    // which waits for this function, so it must not be kept any longer.
    const Call& call = *static_cast<Call*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    call.run(call.body, L);
    return 0;
}

void reportUncaught(lua_State* L) {
    std::fprintf(stderr, "Uncaught Lua error when processing message: %s", lua::errorText(L).c_str());
    lua_settop(L, 0);
}

}  // namespace

// The enumerator's value is the row index: external is 0, pulse is 4. The rows must therefore stay
// in the order of LuaHandler, or handlers would get each other's reports.
const void* qf::registryKeyOf(LuaHandler handler) {
    return &handlerReports[static_cast<size_t>(handler)];
}

template <class Body>
void LuaProcessor::run(Body body) {
    // Does nothing once the universe has closed. The coroutine is made on first use and again
    // after an uncaught error.
    if (!state_ || !(spareThread_ || makeSpareThread())) return;

    Call call{[](void* erased, lua_State* L) { (*static_cast<Body*>(erased))(L); }, &body};
    lua::pushRegistered(spareThread_, &dispatcherKey);
    lua::pushPointer(spareThread_, &call);
    // Clearing spareThread_ makes the next call create a fresh coroutine instead of reusing the
    // one that failed.
    if (lua_pcall(spareThread_, 1, 0, 0) != 0) reportUncaught(std::exchange(spareThread_, nullptr));
    notePeak();
}

bool LuaProcessor::makeSpareThread() {
    // Protected because creating the function or the coroutine can raise an error when memory runs
    // out.
    const int status = lua::protect(state_, [this] {
        lua_pushcfunction(state_, lua::entry<dispatch_L>);
        lua::setRegistered(state_, &dispatcherKey);
        lua_State* thread = lua_newthread(state_);
        lua::setRegistered(state_, &spareThreadKey);
        // Set last, so a failure in an earlier step leaves it null and the next message tries
        // again.
        spareThread_ = thread;
    });
    if (status != 0) reportUncaught(state_);
    return status == 0;
}

void LuaProcessor::notePeak() {
    peakKilobytes_ = std::max(peakKilobytes_, lua_gc(state_, LUA_GCCOUNT, 0));
}

void LuaProcessor::external(Selector* selector, Data* data) {
    // Selectors are compared by address. Work sent under this one doesn't reach the script's
    // handler, and data of another type is dropped.
    if (selector == LuaWork::messageSelector()) {
        if (auto* work = dynamic_cast<LuaWork*>(data)) run([work](lua_State* L) { work->run(L); });
        return;
    }
    run([&](lua_State* L) {
        // The statistics are sent in addition to the handler's call, not in its place.
        if (asksForThreadStatistics(selector)) sendThreadStatistics(L, *this, bytesOf(data));
        callHandler(L, LuaHandler::external, selector, [&] { pushSelectorAndValues(L, selector, data); });
    });
}

void LuaProcessor::request(Request& request, int32_t priority, Selector* selector, Data* data) {
    run([&](lua_State* L) {
        // Reports name the request's own selector, while the handler gets the one that came with
        // the message.
        callHandler(L, LuaHandler::request, request.selector(), [&] {
            pushWorkerRequest(L, request);
            lua::push(L, priority);
            pushSelectorAndValues(L, selector, data);
        });
    });
}

void LuaProcessor::response(Request& request, RequestStatus status, Selector* selector, Data* data) {
    run([&](lua_State* L) {
        callHandler(L, LuaHandler::response, request.selector(), [&] {
            lua::pushPointer(L, &request);
            lua::push(L, nameOf(status));
            pushSelectorAndValues(L, selector, data);
        });
    });
}

void LuaProcessor::priorityChanged(Request& request, int32_t priority) {
    run([&](lua_State* L) {
        callHandler(L, LuaHandler::priorityChange, request.selector(), [&] {
            lua::pushPointer(L, &request);
            lua::push(L, priority);
        });
    });
}

void LuaProcessor::pulse() {
    run([](lua_State* L) { callHandler(L, LuaHandler::pulse); });
}

void LuaProcessor::requestIdleHandler() {
    // A flag, not a count: several requests made before the idle message arrives lead to one call.
    idleHandlerWanted_ = true;
    processor_->enqueueIdle();
}

void LuaProcessor::requestIdleGC() {
    collectionCyclesLeft_ = kIdleCollectionCycles;
    processor_->enqueueIdle();
}

bool LuaProcessor::idle() {
    // Cleared before the call, so a handler that asks for idle again gets another turn. Collection
    // waits until no handler call is wanted.
    if (std::exchange(idleHandlerWanted_, false)) {
        run([](lua_State* L) { callHandler(L, LuaHandler::idle); });
    } else if (collectionCyclesLeft_ > 0) {
        // The step returns 1 when it finishes a cycle and 0 otherwise, so the count falls from 3
        // to 0 over three finished cycles, however many steps they take.
        run([this](lua_State* L) { collectionCyclesLeft_ -= lua_gc(L, LUA_GCSTEP, kIdleCollectionStep); });
    }
    // Without a state, run() does nothing and the count would never fall, so no further work is
    // reported.
    return state_ && (idleHandlerWanted_ || collectionCyclesLeft_ > 0);
}

void LuaProcessor::terminate() {
    // The handler needs the universe, so it runs before the universe is closed.
    run([](lua_State* L) { callHandler(L, LuaHandler::terminate); });
    closeUniverse();
}
