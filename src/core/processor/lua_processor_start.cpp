// From an id to a universe that has run its script.

#include <algorithm>
#include <cstdio>

#include "base/configuration.h"
#include "base/handle.h"
#include "core/lua/binding/registry.h"
#include "core/lua/memory_pressure.h"
#include "core/processor/lua_processor.h"
#include "quendal/blonde.h"
#include "quendal/core.h"
#include "quendal/packages.h"

using namespace qf;

namespace {

// Set by prepareUniverse(), and how of() gets from a Lua state back to its processor.
lua::RegistryKey contextKey;

// "a.lua :: x" gives the script "a.lua" and the argument "x". "a.luab" and "a.lua::x" are refused
// with a report, while an id without ".lua" is refused silently, unless it starts with ":lua:",
// which names a processor without a script.
std::optional<LuaProcessorId> parseId(const std::string& id) {
    constexpr std::string_view kExtension = ".lua";
    constexpr std::string_view kBeforeArgument = " :: ";
    if (id.starts_with(":lua:")) return LuaProcessorId{id};

    const size_t extension = id.find(kExtension);
    if (extension == std::string::npos) return std::nullopt;
    const std::string script = id.substr(0, extension + kExtension.size());
    const std::string rest = id.substr(script.size());
    if (rest.empty()) return LuaProcessorId{id, script};
    // "a.lua :: " gives an empty argument, not a missing one, so the script must still provide
    // initMessageProcessor.
    if (rest.starts_with(kBeforeArgument)) return LuaProcessorId{id, script, rest.substr(kBeforeArgument.size())};

    std::fprintf(stderr, "Selector contains \".lua\", but is otherwise invalid: %s", id.c_str());
    return std::nullopt;
}

/// Many universes share the process, so each collects sooner and faster than Lua would by itself.
void tuneCollector(lua_State* L) {
    constexpr int kLongestPause = 110;
    // Lua hands back the old value only when a new one is set, so the limit goes in first and the
    // smaller of the two second: 200 becomes 110, and 90 stays 90.
    const int pause = lua_gc(L, LUA_GCSETPAUSE, kLongestPause);
    lua_gc(L, LUA_GCSETPAUSE, std::min(pause, kLongestPause));
    // Zero is there just to read the old value. The next line sets it a tenth higher, so 200
    // becomes 220.
    const int multiplier = lua_gc(L, LUA_GCSETSTEPMUL, 0);
    lua_gc(L, LUA_GCSETSTEPMUL, multiplier + multiplier / 10);
}

void runScript(lua_State* L, const std::string& script, const std::optional<std::string>& argument) {
    if (QFCore_loadFile(L, script.c_str()) != 0) lua_error(L);

    // Noted before the field is pushed on top of the script's result; it picks the wording of the
    // error below.
    const bool isTable = lua_istable(L, -1);
    // The function is optional without an argument. With one, its absence is an error, since the
    // argument would otherwise be lost.
    if (lua::Options(L, -1).pushField("initMessageProcessor") == LUA_TFUNCTION) {
        if (argument) lua::push(L, *argument);
        lua_call(L, argument ? 1 : 0, 0);
    } else if (argument) {
        HxLua_errorText(L,
                        "Expected %s called initMessageProcessor() when initializing a message processor with "
                        "arguments for Message Processor %s",
                        isTable ? "to find a function" : "table value containing function", script.c_str());
    }
}

/// Empty when that fails.
Ref<Data> encodeText(lua_State* L, std::string_view text) {
    Ref<Data> encoded;
    const int status = lua::protect(L, [&] {
        lua::push(L, text);
        blonde_encode(L, -1);
        // Copied out because the Lua string goes away with the universe, while the data is still
        // needed for the failure report.
        encoded = copyData(asBytes(lua::checkString(L, -1)));
    });
    return status == 0 ? encoded : nullptr;
}

}  // namespace

// Returns null for a null id or one that isn't a Lua processor's.
QFMessaging_Handler* qf::makeLuaProcessorHandler(const char* id) {
    auto parsed = id ? parseId(id) : std::nullopt;
    return parsed ? new LuaProcessor(std::move(*parsed)) : nullptr;
}

LuaProcessor* LuaProcessor::of(lua_State* L) {
    return L ? lua::registeredPointer<LuaProcessor>(L, &contextKey) : nullptr;
}

void LuaProcessor::init(Processor& processor) {
    processor_ = &processor;
    if (!openUniverse()) {
        const auto message = adoptRef(QFMessaging_Data_createByCopyingString("Error while initializing Lua universe"));
        return processor.handlerDidFail(selector("error"), message);
    }

    // Protected because an error in the script would otherwise reach Lua's panic function and end
    // the process.
    const int status = lua::protect(state_, [this] {
        prepareUniverse();
        if (id_.script) runScript(state_, *id_.script, id_.argument);
        lua_settop(state_, 0);
        // openUniverse() stopped the collector. It starts again once the script has run, and the
        // full collection clears what loading left behind before the first peak is noted.
        lua_gc(state_, LUA_GCRESTART, 0);
        lua_gc(state_, LUA_GCCOLLECT, 0);
    });
    status == 0 ? notePeak() : failWithScriptError();
}

bool LuaProcessor::openUniverse() {
    // The handle closes the state if attaching the universe fails. On success the state is
    // released to the universe, and closeUniverse() closes that.
    Handle<lua_State, lua_close> state(luaL_newstate());
    if (!state) return false;
    tuneCollector(state.get());
    lua_gc(state.get(), LUA_GCSTOP, 0);
    universe_ = HxLuaUniverse_attachToLuaState(state.get(), 0, QFCore_getHxKernelDebugger(), id_.text.c_str());
    if (universe_) state_ = state.release();
    return universe_ != nullptr;
}

void LuaProcessor::prepareUniverse() {
    // Registered before the memory pressure handler, which finds the processor through it.
    lua::pushPointer(state_, this);
    lua::setRegistered(state_, &contextKey);
    lua::setMemoryPressureHandler(state_, QFLuaMessagingProcessor_requestIdleGC);

    // Defined before the globals are protected, so that scripts can assign them.
    lua_pushvalue(state_, LUA_GLOBALSINDEX);
    lua::setField(state_, "DEBUG", false);
    lua::setField(state_, "DISTRIBUTION", coreConfiguration().isDistribution != 0);
    ksl_prepareUniverse(state_);
}

void LuaProcessor::failWithScriptError() {
    Ref<Data> reason;
    if (const auto message = lua::toString(state_, -1)) {
        std::fprintf(stderr, "Lua message handler ID %s failed to initialize because %s\n", id_.text.c_str(),
                     message->data());
        // Encoding needs the Lua state, so it has to happen before closeUniverse(). The reason
        // stays null if it fails or the error has no usable text.
        reason = encodeText(state_, *message);
    } else {
        std::fprintf(stderr, "Lua message handler ID %s failed to initialize without a usable error message\n",
                     id_.text.c_str());
    }
    closeUniverse();
    processor_->handlerDidFail(selector("error"), std::move(reason));
}

void LuaProcessor::closeUniverse() {
    // Null pointers make run() ignore messages that still arrive. Taking universe_ out as well
    // keeps the destructor from closing the same universe again after terminate().
    state_ = spareThread_ = nullptr;
    HxLuaUniverse_close(std::exchange(universe_, nullptr));
}

QFLuaMessagingProcessor_Context* QFLuaMessagingProcessor_contextFromLuaState(lua_State* L) {
    return LuaProcessor::of(L);
}

QFMessaging_Processor* QFLuaMessagingProcessor_getCurrentProcessor(lua_State* L) {
    const LuaProcessor* context = LuaProcessor::of(L);
    return context ? &context->processor() : nullptr;
}

// Also serves as the memory pressure handler. It queues an idle message and does no collecting
// itself.
void QFLuaMessagingProcessor_requestIdleGC(lua_State* L) {
    if (LuaProcessor* context = LuaProcessor::of(L)) context->requestIdleGC();
}

void QFLuaMessagingProcessor_DEBUG_logMemoryAtStep(lua_State*, ...) {}
