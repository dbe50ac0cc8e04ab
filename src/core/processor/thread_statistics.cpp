#include "core/processor/thread_statistics.h"

#include "core/lua/binding/cargo.h"
#include "core/lua/blonde.h"
#include "core/threading/processor_registry.h"

namespace qf {
namespace {

Ref<Data> measure(lua_State* L, const LuaProcessor& sender) {
    lua::Cargo statistics;
    statistics.table(4).field("threadName", sender.name()).field("currentSize", lua_gc(L, LUA_GCCOUNT, 0));
    // The second collection frees what the first one finalized.
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    statistics.field("sizeAfterGC", lua_gc(L, LUA_GCCOUNT, 0)).field("peakSize", sender.peakKilobytes());

    size_t length = 0;
    const Handle<void, blonde_free> encoded(blonde_encode_transit_cargo(statistics.get(), &length));
    return encoded ? copyData(asBytes(encoded.get(), length)) : nullptr;
}

}  // namespace

bool asksForThreadStatistics(const Selector* message) {
    return message &&
           (message->text == "QFDiagnosticLog_sendLogDataNow" || message->text == "QFDiagnosticLog_sendMemoryData");
}

void sendThreadStatistics(lua_State* L, const LuaProcessor& sender, Bytes recipient) {
    const auto id = blonde::decodeText(recipient);
    if (!id) return;
    if (const auto log = processorForId(*id)) {
        log->enqueueExternalMessage(selector("receiveThreadStats"), measure(L, sender));
    }
}

}  // namespace qf
