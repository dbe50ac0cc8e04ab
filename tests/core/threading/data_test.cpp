/*
 * Tests the two value types that messages carry: selectors, which are unique objects for texts,
 * and reference-counted data. Selectors are compared by pointer across threads. For data, the
 * tests read the global totals of objects and bytes, or the count of a shared object, to see when
 * memory is let go.
 */
#include "core/threading/data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/threading/selector.h"
#include "support/waiting.h"

namespace qf::test {
namespace {

using namespace std::string_view_literals;

TEST(Selector, EqualTextsShareOneSelectorOnEveryThread) {
    // Each thread appends to its own vector, so the vectors need no lock.
    std::vector<Selector*> seen[4];
    onThreads(4, [&](int thread) {
        for (int i = 0; i < 1000; ++i) seen[thread].push_back(selector("name " + std::to_string(i)));
    });
    for (const auto& selectors : seen) EXPECT_EQ(selectors, seen[0]);
    EXPECT_STREQ(QFMessaging_Selector_toText(seen[0][7]), "name 7");

    Selector* slot = nullptr;
    EXPECT_EQ(QFMessaging_Selector_registerConst(&slot, "name 7"), seen[0][7]);
    EXPECT_EQ(slot, seen[0][7]);
    // The text ends at its first NUL, so this finds the selector of "name 7".
    EXPECT_EQ(selector("name 7\0more"sv), seen[0][7]);
    // An empty text has a selector of its own, whereas a null text has none.
    EXPECT_STREQ(QFMessaging_Selector_toText(QFMessaging_Selector_register("")), "");
    EXPECT_EQ(QFMessaging_Selector_register(nullptr), nullptr);
}

TEST(Data, IsCountedWhileItLives) {
    const uint64_t bytesBefore = QFMessaging_Data_totalSpace();
    const int objectsBefore = QFMessaging_totalObjects();
    {
        const auto text = adoptRef(QFMessaging_Data_createByCopyingString("ab"));
        const auto owned = adoptRef(QFMessaging_Data_createByTakingOwnership(std::calloc(100, 1), 100));
        const auto empty = copyData({});
        EXPECT_EQ(asText(text->bytes()), "ab\0"sv);
        EXPECT_NE(QFMessaging_Data_bytes(empty.get()), nullptr);
        // The 103 bytes are 3 for "ab" with its terminating NUL, 100 for the buffer taken over and
        // 0 for the empty data, which still has a non-null address.
        EXPECT_EQ(QFMessaging_Data_totalSpace(), bytesBefore + 103);
        EXPECT_EQ(QFMessaging_totalObjects(), objectsBefore + 3);
    }
    EXPECT_EQ(QFMessaging_Data_totalSpace(), bytesBefore);
    EXPECT_EQ(QFMessaging_totalObjects(), objectsBefore);
}

TEST(Data, DeallocatorRunsAtTheLastReleaseAndNeverWithoutBytes) {
    // Only writes the bytes to the log and frees nothing, as they belong to a string literal.
    const auto note = [](void* bytes, uint64_t length, void* log) {
        static_cast<std::string*>(log)->append(static_cast<char*>(bytes), length);
    };
    std::string log;
    // No object is made for null bytes, and the log that is still empty further down shows that
    // the deallocator was not called either.
    EXPECT_EQ(QFMessaging_Data_create(note, nullptr, 5, &log), nullptr);

    Data* data = QFMessaging_Data_create(note, "freed", 5, &log);
    EXPECT_EQ(QFMessaging_Data_context(data), &log);
    Data* second = QFMessaging_Data_retain(data);
    // Drops one of two references and nulls the variable. The bytes stay until the other one goes.
    QFMessaging_Data_releaseAndClear(&second);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(log, "");
    QFMessaging_Data_release(data);
    EXPECT_EQ(log, "freed");
}

TEST(Data, ACopyThatCannotBeMadeGivesNothing) {
    // Adding more than 8 to the first length wraps round to a small number, which an unchecked
    // allocation would accept. The second length does not wrap but is far too large to allocate.
    EXPECT_EQ(QFMessaging_Data_createByCopying("x", UINT64_MAX - 8), nullptr);
    EXPECT_EQ(QFMessaging_Data_createByCopying("x", uint64_t{1} << 60), nullptr);
}

TEST(Data, OwnsAnObjectThatOnlyItsOwnTypeFinds) {
    const auto shared = std::make_shared<int>(1);
    auto data = makeObjectData<std::shared_ptr<int>>(nullptr, shared);
    EXPECT_EQ(*objectOf<std::shared_ptr<int>>(data.get()), shared);
    EXPECT_EQ(objectOf<std::string>(data.get()), nullptr);
    // A copy of the bytes does not count as an owner of the object, so nothing is found in it.
    EXPECT_EQ(objectOf<std::shared_ptr<int>>(copyData(data->bytes()).get()), nullptr);
    data.reset();
    EXPECT_EQ(shared.use_count(), 1);
}

}  // namespace
}  // namespace qf::test
