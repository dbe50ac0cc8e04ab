#include "xmp/glue/glue.h"

#include <atomic>
#include <set>

#include "support/waiting.h"
#include "xmp/core/iterator.h"
#include "xmp/trees.h"

namespace qf::xmp::test {
namespace {

TEST(Glue, EveryExceptionBecomesAResult) {
    const auto recorded = [](auto thrown) {
        auto result = XMPGlueResult<>::of([&] { throw thrown; });
        return FAILURE_OF(std::move(result).orThrow());
    };
    EXPECT_EQ(recorded(std::length_error("too long")), "13 too long");
    EXPECT_EQ(recorded(42), "14 Caught unknown exception");

    XMPMeta meta;
    EXPECT_STREQ(XMPGlue_SetArrayItem(meta, {kTest, ""}, 1, "x").error->what(), "Empty array name");
    XMPGlue_AppendArrayItem(meta, {kTest, "list"}, kUnorderedArray, std::nullopt, 0).orThrow();
    XMPGlue_SetArrayItem(meta, {kTest, "list"}, 2, "x").orThrow();
    EXPECT_EQ(XMPGlue_GetArrayItem(meta, {kTest, "list"}, kXMP_ArrayLastItem).value->value, "x");
    EXPECT_STREQ(XMPGlue_GetArrayItem(meta, {kTest, "list"}, 0).error->what(), "Array index must be larger than zero");
}

TEST(Lock, ReadersShareItUntilAWriterWaits) {
    XMPReadWriteLock lock;
    const auto readsNow = [&] { const ReadGuard guard(lock); };
    std::optional<ReadGuard> first(lock);
    std::thread(readsNow).join();

    // A reader comes again and again. Once the writer waits, its next turn must wait too.
    std::atomic<int> turns = 0;
    std::atomic<bool> written = false;
    std::thread writer([&] {
        const WriteGuard guard(lock);
        written = true;
    });
    std::thread reader([&] {
        for (; !written; ++turns) readsNow();
    });
    int seen = -1;
    int stillChecks = 0;
    EXPECT_TRUE(qf::test::eventually([&] {
        stillChecks = std::exchange(seen, turns) == turns ? stillChecks + 1 : 0;
        return stillChecks == 100;
    }));
    EXPECT_FALSE(written);
    first.reset();
    writer.join();
    reader.join();
}

TEST(Glue, ThreadsShareAnObjectAndTheNamespaces) {
    constexpr int kThreads = 6;
    constexpr int kRounds = 40;
    const Ref<XMPMeta> shared = XMPGlue_CreateMeta().orThrow();
    qf::test::onThreads(kThreads, [&](int thread) {
        for (int round = 0; round < kRounds; ++round) {
            const std::string uri = "urn:thread/" + std::to_string(thread) + '/' + std::to_string(round);
            const std::string packet = packetOf("<same:p xmlns:same='" + uri + "'>" + uri + "</same:p>");
            XMPMeta own;
            XMPGlue_ParseFromBuffer(own, packet.data(), static_cast<uint32_t>(packet.size())).orThrow();
            XMPGlue_SetProperty(*shared, {uri, "p"}, XMPGlue_GetProperty(own, {uri, "p"}).value->value).orThrow();
            XMPGlue_AppendArrayItem(*shared, {kTest, "list"}, kOrderedArray, uri, 0).orThrow();
            EXPECT_GT(XMPGlue_CountArrayItems(*shared, {kTest, "list"}).value, static_cast<uint32_t>(round));
            EXPECT_NE(XMPGlue_SerializeToBuffer(*shared).value.find(uri), std::string::npos);
            EXPECT_TRUE(XMPIterator(shared).Next());
        }
    });

    std::set<std::string> prefixes;
    for (const OwnedNode& item : shared->GetProperty(kTest, "list")->children) {
        const XMP_Node* property = shared->GetProperty(item->value, "p");
        EXPECT_EQ(property->value, item->value);
        prefixes.insert(property->name);
    }
    EXPECT_EQ(prefixes.size(), size_t{kThreads * kRounds});
}

}  // namespace
}  // namespace qf::xmp::test
