#include <semaphore>

#include "core/lua/binding/registry.h"
#include "core/lua/ks_data.h"
#include "core/processor/running_processor.h"

namespace qf::test {
namespace {

struct Witness {
    static int run_L(lua_State* L) {
        ++static_cast<Witness*>(lua_touserdata(L, 1))->runs;
        return luaL_error(L, "an error does not skip the clean-up\n");
    }
    static void cleanUp(void* self) { static_cast<Witness*>(self)->cleanedUp.release(); }

    bool scheduleOn(Processor* processor) {
        return QFLuaMessagingProcessor_scheduleFunctionWithCleanupInLuaState(processor, 0, run_L, this, cleanUp);
    }

    int runs = 0;
    std::counting_semaphore<> cleanedUp{0};
};

TEST(FunctionRecord, TheCleanUpRunsOnceWhetherTheFunctionRanWasDroppedOrWasRefused) {
    static Witness witness;
    const StrongProcessor sound = startLuaProcessor(":lua:sound");
    EXPECT_TRUE(witness.scheduleOn(sound.get()));
    witness.cleanedUp.acquire();
    EXPECT_EQ(witness.runs, 1);

    const StrongProcessor failed = startLuaProcessor("NoSuchScript.lua");
    EXPECT_TRUE(witness.scheduleOn(failed.get()));
    witness.cleanedUp.acquire();

    EXPECT_FALSE(witness.scheduleOn(nullptr));
    EXPECT_TRUE(witness.cleanedUp.try_acquire());
    inUniverse(sound, [](lua_State*) {});
    EXPECT_FALSE(witness.cleanedUp.try_acquire());
    EXPECT_EQ(witness.runs, 1);
}

TEST(FunctionRecord, FunctionsGetTheirArgumentAndAnyFlagMeansTheFront) {
    static std::string seen;
    const lua_CFunction note = [](lua_State* L) {
        const auto bytes = lua::toBytes(L, 1);
        seen += bytes ? std::string(asText(*bytes)) : luaL_typename(L, 1);
        seen += ';';
        return 0;
    };
    const StrongProcessor processor = startLuaProcessor(":lua:arguments");
    inUniverse(processor, [&](lua_State* L) {
        Processor* self = QFLuaMessagingProcessor_getCurrentProcessor(L);
        QFLuaMessagingProcessor_scheduleFunctionInLuaState(self, 0, note);
        QFLuaMessagingProcessor_scheduleFunctionWithDataInLuaState(self, 7, note, copyData(asBytes("blob")).get());
        auto* prepared = QFMessaging_ExternalMessage_createLuaMessage(self, 0, note, &seen);
        for (int i = 0; i < 2; ++i) QFMessaging_ExternalMessage_enqueue(prepared);
        QFMessaging_ExternalMessage_release(prepared);
        self->enqueueExternalMessage(LuaWork::messageSelector(), copyData(asBytes("not a record")));
    });
    inUniverse(processor, [](lua_State*) { EXPECT_EQ(seen, "blob;no value;userdata;userdata;"); });
}

TEST(LuaProcessor, StatisticsGoToTheNamedProcessorAndCutBytesSendNothing) {
    QFMessaging_addHandlerFactory(makeLuaProcessorHandler);
    const auto log = StrongProcessor::adopt(QFMessaging_Processor_createForId(":lua:log"));
    inUniverse(log, [](lua_State* L) {
        runLua(L, "rawset(_G, 'heard', {}) return function(...) heard[#heard + 1] = {...} end");
        lua::setRegistered(L, registryKeyOf(LuaHandler::external));
    });

    const StrongProcessor asked = startLuaProcessor(":lua:asked");
    for (const std::string_view bytes : {"y\x01\x88:lua:log", "y\x01\x9B:lua:log", "y", "y\x01\x05"}) {
        asked->enqueueExternalMessage(selector("QFDiagnosticLog_sendMemoryData"), copyData(asBytes(bytes)));
    }
    inUniverse(asked, [](lua_State*) {});
    inUniverse(log, [](lua_State* L) {
        runLua(L, R"(
            assert(#heard == 1 and heard[1][1] == "receiveThreadStats")
            local stats = heard[1][2]
            assert(stats.threadName == ":lua:asked" and stats.peakSize > 0 and stats.sizeAfterGC <= stats.currentSize)
        )");
    });
}

TEST(LuaProcessor, TheTerminateHandlerRunsAfterTheLastReference) {
    static std::binary_semaphore terminated(0);
    inUniverse(startLuaProcessor(":lua:brief"), [](lua_State* L) {
        const lua_CFunction signal = [](lua_State*) {
            terminated.release();
            return 0;
        };
        lua_pushcfunction(L, signal);
        lua::setRegistered(L, registryKeyOf(LuaHandler::terminate));
    });
    terminated.acquire();
}

}  // namespace
}  // namespace qf::test
