// `QFCurrentThread`. Outside a Lua processor its functions check their arguments and do nothing.

#include "core/lua/binding/registry.h"
#include "core/processor/lua_processor.h"
#include "core/processor/messaging_modules.h"

namespace qf {
namespace {

// The switch names each enumerator and has no default; terminate leaves it for the return at the
// end, which also gives the function a value on every path.
const char* nameInErrors(LuaHandler handler) {
    switch (handler) {
        case LuaHandler::external: return "registerExternalMessageDispatchHandler";
        case LuaHandler::request: return "registerRequestDispatchHandler";
        case LuaHandler::response: return "registerResponseMessageHandler";
        case LuaHandler::priorityChange: return "registerPriorityChangeHandler";
        case LuaHandler::pulse: return "registerPulseHandler";
        case LuaHandler::idle: return "registerIdleHandler";
        case LuaHandler::terminate: break;
    }
    return "registerTerminateHandler";
}

// The handler's kind is a template argument, so each Lua function knows its registry key without
// an upvalue. A value already stored under that key is what marks a second registration.
template <LuaHandler handler>
int registerHandler_L(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua::pushRegistered(L, registryKeyOf(handler));
    if (!lua_isnil(L, -1)) return luaL_error(L, "%s: must be called only once per thread", nameInErrors(handler));
    // Drops the nil from the lookup and any extra arguments, so that the function is on top to be
    // stored.
    lua_settop(L, 1);
    lua::setRegistered(L, registryKeyOf(handler));
    return 0;
}

int requestPulseAfterDelay_L(lua_State* L) {
    const double seconds = luaL_checknumber(L, 1);
    // Written as a negation so that NaN is refused along with zero and negative numbers: NaN > 0
    // is false.
    if (!(seconds > 0)) lua::raise(L, "QFCurrentThread.requestPulseAfterDelay: delay must be a positive number");
    if (const LuaProcessor* context = LuaProcessor::of(L)) context->processor().enqueuePulseAfterDelay(seconds);
    return 0;
}

int requestIdle_L(lua_State* L) {
    // The handler doesn't run here. LuaProcessor::idle() calls it when the queued idle message
    // arrives.
    if (LuaProcessor* context = LuaProcessor::of(L)) context->requestIdleHandler();
    return 0;
}

int requestIdleGC_L(lua_State* L) {
    // Collection is likewise left to later idle messages, a step at a time.
    QFLuaMessagingProcessor_requestIdleGC(L);
    return 0;
}

// The message goes to the script's own processor without data, so it comes back to this script's
// external handler. The placement decides whether it goes ahead of the messages already waiting.
template <Placement placement>
int sendNotification_L(lua_State* L) {
    Selector* name = QFMessaging_Selector_fromLua(L, 1);
    if (const LuaProcessor* context = LuaProcessor::of(L)) {
        context->processor().enqueueExternalMessage(name, nullptr, placement);
    }
    return 0;
}

int getThreadName_L(lua_State* L) {
    const LuaProcessor* context = LuaProcessor::of(L);
    return lua::results(L, context ? context->name().c_str() : nullptr);
}

// The peak is in kilobytes and is sampled after calls into Lua, so memory that was used and freed
// within one call may not show in it.
int getPeakMemory_L(lua_State* L) {
    const LuaProcessor* context = LuaProcessor::of(L);
    return lua::results(L, context ? context->peakKilobytes() : 0);
}

int setThreadPriority_L(lua_State* L) {
    static const char* const kPriorities[] = {
        "< gcd-low >", "< gcd-default >", "< gcd-high >", "< low >", "< default >", "< high >", nullptr,
    };
    // With no default given, a missing or unknown name raises a Lua error. A valid one has no
    // further effect.
    luaL_checkoption(L, 1, nullptr, kPriorities);
    return 0;
}

int doLater_L(lua_State* L) {
    // Has to leave by raising the error, since no return follows.
    lua::raise(L, "QFCurrentThread.doLater no longer supported. Use QFIdle.onIdleP instead.");
}

// The names here are the ones scripts see. The empty last row ends the list.
const luaL_Reg kFunctions[] = {
    {"registerExternalMessageDispatchHandler", lua::entry<registerHandler_L<LuaHandler::external>>},
    {"registerRequestDispatchHandler", lua::entry<registerHandler_L<LuaHandler::request>>},
    {"registerPriorityChangeHandler", lua::entry<registerHandler_L<LuaHandler::priorityChange>>},
    {"registerResponseDispatchHandler", lua::entry<registerHandler_L<LuaHandler::response>>},
    {"registerPulseHandler", lua::entry<registerHandler_L<LuaHandler::pulse>>},
    {"registerIdleHandler", lua::entry<registerHandler_L<LuaHandler::idle>>},
    {"registerTerminateHandler", lua::entry<registerHandler_L<LuaHandler::terminate>>},
    {"requestPulseAfterDelay", lua::entry<requestPulseAfterDelay_L>},
    {"requestIdle", lua::entry<requestIdle_L>},
    {"requestIdleGC", lua::entry<requestIdleGC_L>},
    {"sendNotification", lua::entry<sendNotification_L<Placement::back>>},
    {"sendNotificationASAP", lua::entry<sendNotification_L<Placement::front>>},
    {"DEBUG_getThreadName", lua::entry<getThreadName_L>},
    {"DEBUG_getPeakMemory", lua::entry<getPeakMemory_L>},
    {"setThreadPriority", lua::entry<setThreadPriority_L>},
    {"doLater", lua::entry<doLater_L>},
    {},
};

}  // namespace

int openCurrentThread_L(lua_State* L) {
    return lua::pushModule(L, kFunctions);
}

}  // namespace qf
