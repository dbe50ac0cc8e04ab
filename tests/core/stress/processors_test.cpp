// Eight Lua processors (Peer.lua) exchange requests while they cancel, reprioritise, terminate and restart.

#include <gmock/gmock.h>
#include <hx/kernel.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "core/lua/blonde_writer.h"
#include "core/threading/processor_registry.h"
#include "quendal/core.h"
#include "support/waiting.h"

namespace qf::test {
namespace {

constexpr int kPeers = 8;

/// Has the peer send a burst of requests, and gives its verdict. Only the request keeps the peer running.
std::string runBurst(int peer, int seed) {
    Channel<std::string> verdicts;
    const auto hear = [](void* channel, Request*, QFMessaging_RequestStatus, Selector* verdict, Data*) {
        static_cast<Channel<std::string>*>(channel)->put(verdict ? verdict->text : "orphaned");
    };
    blonde::Writer argument;
    argument.integer(seed);
    const auto request = Request::send({.callback = hear, .context = &verdicts},
                                       processorForId("Peer.lua :: " + std::to_string(peer)).get(), selector("burst"),
                                       copyData(argument.bytes()));
    return request ? verdicts.take() : "refused";
}

TEST(Processors, AnswerEachRequestOnceAndLeaveNothingBehind) {
    constexpr int kWaves = 4;
    constexpr int kRoundsInAWave = 8;
    HxLua_setModuleFolders(std::filesystem::current_path().c_str(), nullptr);
    QFCore_initialize(nullptr);
    const int objects = QFMessaging_totalObjects();
    const uint64_t bytes = QFMessaging_Data_totalSpace();

    testing::internal::CaptureStderr();
    std::atomic<int> restarts = 0;
    for (int round = 0; round < kWaves * kRoundsInAWave && !HasFailure(); ++round) {
        // Between rounds, new peers race with their terminating predecessors. Between waves, all are gone.
        onThreads(kPeers, [&](int index) {
            const std::string verdict = runBurst(index + 1, 1 + round * kPeers + index);
            EXPECT_THAT(verdict, testing::AnyOf("ok", "restarted"));
            restarts += verdict == "restarted";
        });
        if ((round + 1) % kRoundsInAWave != 0) continue;
        EXPECT_TRUE(eventually([] { return QFMessaging_countActiveProcessors() == 0; }));
        EXPECT_EQ(QFMessaging_totalObjects(), objects);
        EXPECT_EQ(QFMessaging_Data_totalSpace(), bytes);
    }
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::Not(testing::HasSubstr("Lua")));
    EXPECT_GE(restarts, kWaves * kPeers);
}

}  // namespace
}  // namespace qf::test
