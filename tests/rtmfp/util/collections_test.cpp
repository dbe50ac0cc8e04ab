/*
 * Tests the containers by themselves, without a network. The list and the sorted collection are
 * checked against orders worked out by hand, the index sets against bitmaps driven by the same
 * random steps. The index sets are also run at the top of the 64-bit numbers, where stepping past
 * the end of a range would wrap to zero.
 */
#include <gmock/gmock.h>

#include <bitset>

#include "rtmfp/util/index_set.h"
#include "rtmfp/util/list.h"
#include "rtmfp/util/random.h"
#include "rtmfp/util/sorted_collection.h"

namespace qf::rtmfp {
namespace {

using testing::ElementsAre;

std::string contents(const List<char>& list) {
    std::string text;
    for (const char entry : list) text += entry;
    return text;
}

TEST(List, NumbersAreStableAndReusedFirstFreedFirst) {
    List<char> list;
    // Numbers start at 2, so 0 and 1 can never name an entry. The 14 entries get 2 to 15 and the
    // letters c to p.
    for (Node expected = 2; expected < 16; ++expected)
        EXPECT_EQ(list.appendObject(static_cast<char>('a' + expected)), expected);
    list.removeObject(9);
    list.removeObject(4);
    for (const Node invalid : {0u, 1u, 4u, 16u, 1u << 31}) {
        EXPECT_FALSE(list.objectAtNode(invalid));
        EXPECT_FALSE(list.removeObject(invalid));
    }
    // Node 4 has been freed, so there is nothing to insert before. The failed insert must not use
    // up a number: the next append still gets 9, the first one freed.
    EXPECT_EQ(list.insertObject('x', 4), kNoNode);
    EXPECT_EQ(list.appendObject('x'), 9);
    EXPECT_EQ(list.insertObject('y', list.first()), 4);
    EXPECT_EQ(list.appendObject('z'), 16);
    EXPECT_EQ(contents(list), "ycdfghiklmnopxz");
}

TEST(List, Relinks) {
    List<char> list;
    for (const char entry : {'a', 'b', 'c', 'd'}) list.appendObject(entry);
    // Rotating keeps the cyclic order and makes b the last entry, while the moves below shift a
    // single entry.
    list.rotateToTail(list.indexOfObject('b'));
    EXPECT_EQ(contents(list), "cdab");
    list.moveToTail(list.indexOfObject('d'));
    list.moveToHead(list.indexOfObject('a'));
    EXPECT_EQ(contents(list), "acbd");
}

TEST(SortedCollection, TiesFollowUnlessEqual) {
    const auto byLength = [](const std::string& a, const std::string& b) { return a.size() < b.size(); };
    const auto byInitial = [](const std::string& a, const std::string& b) { return a[0] == b[0]; };
    SortedCollection<std::string, decltype(byLength), decltype(byInitial)> collection(byLength, byInitial);
    // An entry of the same length goes behind the others, but one that is also equal by initial
    // goes in front of its equal. So a1 and c1 follow b1, while a2 lands just before a1.
    for (const char* entry : {"b1", "long", "a1", "c1", "a2", "s"}) collection.addObject(entry);
    // Removal goes by equality as well, so c? finds c1 through its initial.
    EXPECT_TRUE(collection.removeObject("c?"));
    EXPECT_THAT(std::vector(collection.begin(), collection.end()), ElementsAre("s", "b1", "a2", "a1", "long"));
}

TEST(IndexSet, AgreesWithABitmapAtBothEndsOfTheNumbers) {
    // The second base puts offset 39 exactly on the highest index, which exposes arithmetic that
    // goes one too far.
    for (const uint64_t base : {uint64_t{0}, kHighestIndex - 39}) {
        // The fixed seed makes both bases go through the same steps and a failure repeatable.
        JunkyRandomSource random(12345);
        IndexSet sets[2];
        std::bitset<40> models[2];
        CountedIndexSet counted;
        uint32_t counts[40] = {};
        for (int step = 0; step < 3000; ++step) {
            const size_t one = random.next() % 2;
            const uint64_t start = random.next() % 40;
            const uint64_t end = std::min<uint64_t>(start + random.next() % 6, 39);
            std::bitset<40> range;
            for (uint64_t i = start; i <= end; ++i) range.set(i), ++counts[i];
            counted.addRangeCounted(base + start, base + end);

            // Of 20 values three combine the two sets, 3 to 8 remove a range and 9 to 19 add one,
            // so the sets tend to fill up.
            const uint32_t operation = random.next() % 20;
            IndexSet& set = sets[one];
            if (operation == 0) {
                set.intersectIndexSet(sets[1 - one]);
                models[one] &= models[1 - one];
            } else if (operation == 1) {
                set.removeIndexSet(sets[1 - one]);
                models[one] &= ~models[1 - one];
            } else if (operation == 2) {
                set.addIndexSet(sets[1 - one]);
                models[one] |= models[1 - one];
            } else if (operation < 9) {
                set.removeRange(base + start, base + end);
                models[one] &= ~range;
            } else {
                set.addRange(base + start, base + end);
                models[one] |= range;
            }

            for (uint64_t i = 0; i < 40; ++i) ASSERT_EQ(set.contains(base + i), models[one][i]);
            // A bit whose lower neighbor is clear starts a run. Bits 0 to 2 and 4 to 5 give two
            // starts, so touching ranges must have been merged.
            ASSERT_EQ(set.rangeCount(), (models[one] & ~(models[one] << 1)).count());
            uint64_t covered = 0;
            for (const CountedRange& piece : counted.countedRangesFor(set)) {
                // Counting in offsets keeps i at 39 or below. With absolute numbers the loop would
                // never end for a piece that ends at the highest index.
                for (uint64_t i = piece.start - base; i <= piece.end - base; ++i, ++covered)
                    ASSERT_EQ(piece.count, counts[i]);
            }
            // Together with the counts this shows that the pieces cover the set with no gap or
            // overlap.
            ASSERT_EQ(covered, set.count());
        }
    }
}

TEST(IndexSet, CountedPiecesAndComplement) {
    CountedIndexSet counted;
    counted.addRangeCounted(2, 10);
    counted.addRangeCounted(5, 12);
    IndexSet wanted;
    // The set is both source and target here, which must work. The full set has one entry more
    // than 64 bits can count, so count stops at the highest index.
    wanted.addComplementOf(wanted);
    EXPECT_EQ(wanted.count(), kHighestIndex);
    wanted.removeRange(7, 8);
    // The ranges overlap in 5 to 10, which counts 2, and the missing 7 and 8 split that piece.
    // Stretches that were never added appear with count 0.
    EXPECT_EQ(
        counted.countedRangesFor(wanted),
        (std::vector<CountedRange>{{0, 1, 0}, {2, 4, 1}, {5, 6, 2}, {9, 10, 2}, {11, 12, 1}, {13, kHighestIndex, 0}}));
}

}  // namespace
}  // namespace qf::rtmfp
