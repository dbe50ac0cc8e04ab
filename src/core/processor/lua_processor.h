#pragma once

#include <optional>
#include <string>

#include "core/lua/binding/call.h"
#include "core/threading/processor.h"
#include "quendal/lua_processor.h"

namespace qf {

/// The Lua functions that a processor's script can register, each once.
enum class LuaHandler { external, request, response, priorityChange, pulse, idle, terminate };

/// The registry key of that function.
const void* registryKeyOf(LuaHandler handler);

/// What a Lua processor's id asks for.
struct LuaProcessorId {
    std::string text;
    std::optional<std::string> script;
    std::optional<std::string> argument;
};

/// The handler factory for ":lua:NAME", "SCRIPT.lua" and "SCRIPT.lua :: ARGUMENT".
QFMessaging_Handler* makeLuaProcessorHandler(const char* id);

}  // namespace qf

/// The handler that owns one universe and hands each message to the Lua function registered for its kind. An error in
/// Lua is reported on standard error, and the processor goes on. Only the processor's thread touches it.
struct QFLuaMessagingProcessor_Context final : qf::Handler {
public:
    explicit QFLuaMessagingProcessor_Context(qf::LuaProcessorId id) : id_(std::move(id)) {}
    ~QFLuaMessagingProcessor_Context() override { closeUniverse(); }

    /// Null outside a Lua processor.
    static QFLuaMessagingProcessor_Context* of(lua_State* L);

    qf::Processor& processor() const { return *processor_; }
    const std::string& name() const { return id_.text; }
    /// The thread from which the processor makes the ones that run its work; null once the universe has closed.
    lua_State* mainThread() const { return state_; }
    int peakKilobytes() const { return peakKilobytes_; }

    void requestIdleHandler();
    void requestIdleGC();

private:
    void init(qf::Processor& processor) override;
    void external(qf::Selector* selector, qf::Data* data) override;
    void request(qf::Request& request, int32_t priority, qf::Selector* selector, qf::Data* data) override;
    void response(qf::Request& request, qf::RequestStatus status, qf::Selector* selector, qf::Data* data) override;
    void priorityChanged(qf::Request& request, int32_t priority) override;
    void pulse() override;
    bool idle() override;
    void terminate() override;

    bool openUniverse();
    void prepareUniverse();
    void failWithScriptError();
    void closeUniverse();

    /// Runs `body(L)` in protected mode on the universe's spare coroutine.
    template <class Body>
    void run(Body body);
    bool makeSpareThread();
    void notePeak();

    const qf::LuaProcessorId id_;
    qf::Processor* processor_ = nullptr;
    HxLuaUniverse* universe_ = nullptr;
    lua_State* state_ = nullptr;
    lua_State* spareThread_ = nullptr;
    bool idleHandlerWanted_ = false;
    int collectionCyclesLeft_ = 0;
    int peakKilobytes_ = 0;
};

namespace qf {
using LuaProcessor = QFLuaMessagingProcessor_Context;
}
