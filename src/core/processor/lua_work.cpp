/*
 * Runs C functions inside a processor's Lua universe by sending them as external messages. The
 * scheduling functions pack the function and its argument into a record, which a RecordWork copies
 * and then owns. The message carries that object under one reserved selector, by which
 * LuaProcessor::external() recognises it and calls run() on the processor's thread. The argument
 * is cleaned up when the work is destroyed, whether or not the function ran.
 */
#include "core/processor/lua_work.h"

#include "core/lua/binding/values.h"
#include "quendal/ks_data.h"

using namespace qf;

namespace {

using FunctionRecord = QFLuaMessagingProcessor_FunctionRecord;

constexpr uint32_t kLightUserdata = QFLuaMessagingProcessor_ArgumentKind_lightUserdata;
constexpr uint32_t kData = QFLuaMessagingProcessor_ArgumentKind_data;

/// Owns a function record, so that its clean-up runs once whatever becomes of the message.
class RecordWork final : public LuaWork {
public:
    explicit RecordWork(const FunctionRecord& record)
        : LuaWork(asBytes(&record_, sizeof record_), nullptr), record_(record) {}

    // A light pointer is cleaned up only if a function was given for it. A data argument gives up
    // the one reference that the record holds.
    ~RecordWork() override {
        if (record_.argumentKind == kLightUserdata && record_.cleanup) record_.cleanup(record_.lightUserdata);
        if (record_.argumentKind == kData) QFMessaging_Data_release(record_.data);
    }

    void run(lua_State* L) override {
        if (record_.argumentKind == kLightUserdata) lua::pushPointer(L, record_.lightUserdata);
        if (record_.argumentKind == kData) KSData_pushReferenceToMessagingData(L, record_.data);
        // Called directly, not through lua_call: the argument is at index 1 of a stack that
        // dispatch_L has cleared, and the returned count is ignored. A Lua error ends up in the
        // protected call of LuaProcessor::run().
        if (record_.fn) record_.fn(L);
    }

private:
    FunctionRecord record_;
};

}  // namespace

Selector* LuaWork::messageSelector() {
    // Looked up once and kept, so that external() can compare addresses.
    static Selector* const kSelector = selector("QFLuaMessagingProcessor_doFunctionInLuaState");
    return kSelector;
}

bool qf::scheduleLuaWork(Processor* processor, Ref<LuaWork> work, Placement placement) {
    // Without a processor this returns false and the work is let go.
    return processor && processor->enqueueExternalMessage(LuaWork::messageSelector(), std::move(work), placement);
}

bool QFLuaMessagingProcessor_scheduleFunctionRecord(Processor* processor, int atFront, const FunctionRecord* record) {
    Ref<LuaWork> work;
    // From here on the work owns the argument, so cleanup runs even when scheduling fails, and the
    // caller must not repeat it. A null record still sends a message, which external() ignores.
    if (record) work = makeRef<RecordWork>(*record);
    return scheduleLuaWork(processor, std::move(work), atFront ? Placement::front : Placement::back);
}

bool QFLuaMessagingProcessor_scheduleFunctionInLuaState(Processor* processor, int atFront, lua_CFunction fn) {
    const FunctionRecord record{.fn = fn};
    return QFLuaMessagingProcessor_scheduleFunctionRecord(processor, atFront, &record);
}

// With no cleanup the pointer stays the caller's, and what it points to must last until the
// function has run.
bool QFLuaMessagingProcessor_scheduleFunctionWithLightUserdataInLuaState(Processor* processor, int atFront,
                                                                         lua_CFunction fn, void* lightUserdata) {
    return QFLuaMessagingProcessor_scheduleFunctionWithCleanupInLuaState(processor, atFront, fn, lightUserdata,
                                                                         nullptr);
}

bool QFLuaMessagingProcessor_scheduleFunctionWithCleanupInLuaState(Processor* processor, int atFront, lua_CFunction fn,
                                                                   void* lightUserdata, void (*cleanup)(void*)) {
    const FunctionRecord record{fn, kLightUserdata, lightUserdata, cleanup};
    return QFLuaMessagingProcessor_scheduleFunctionRecord(processor, atFront, &record);
}

bool QFLuaMessagingProcessor_scheduleFunctionWithDataInLuaState(Processor* processor, int atFront, lua_CFunction fn,
                                                                Data* data) {
    // Retained for the record, whose release comes in the destructor of RecordWork. The caller
    // keeps its own reference.
    const FunctionRecord record{.fn = fn, .argumentKind = kData, .data = QFMessaging_Data_retain(data)};
    return QFLuaMessagingProcessor_scheduleFunctionRecord(processor, atFront, &record);
}

QFMessaging_ExternalMessage* QFMessaging_ExternalMessage_createLuaMessage(Processor* processor, int atFront,
                                                                          lua_CFunction fn, void* lightUserdata) {
    // The record has no cleanup, so lightUserdata remains the caller's to free.
    const auto work = makeRef<RecordWork>(FunctionRecord{fn, kLightUserdata, lightUserdata});
    return QFMessaging_ExternalMessage_create(processor, atFront != 0, LuaWork::messageSelector(), work.get());
}
