/*
 * Feeds handwritten bytes to the parsers of the group messages and compares what the builders give
 * back, mostly at the limits and on input that breaks off. It covers have sets, have maps, stream
 * descriptors and the bit vector.
 */
#include "group_test.h"
#include "rtmfp/group/have_messages.h"

namespace qf::rtmfp::sim {
namespace {

// 2^64 - 1, in groups of seven bits.
const std::string kHighest = "81 ff ff ff ff ff ff ff ff 7f ";

TEST(GroupMessages, HaveSetsKeepWhatCameBeforeAFault) {
    // After the first start, lengths and gaps take turns: after 0 to 4, a gap of 4 starts the next
    // range at 4 + 2 + 4 = 10. A range that would pass the highest index is dropped.
    const std::pair<std::string, IndexSet> cases[] = {
        {"", {}},
        {"07", setOf({{7, 7}})},
        {"05 03", setOf({{5, 8}})},
        {"00 04 04 00 00 08", setOf({{0, 4}, {10, 10}, {12, 20}})},
        {"00 04 04", setOf({{0, 4}})},
        {"00 04 04 80", setOf({{0, 4}})},
        {"00" + kHighest + "00 00", setOf({{0, kHighestIndex}})},
        {"01" + kHighest, {}},
        {"00 04" + kHighest + "01", setOf({{0, 4}})},
    };
    for (const auto& [hex, expected] : cases) EXPECT_EQ(parseHaveSet(fromHex(hex)), expected) << hex;
}

TEST(GroupMessages, HaveMapsAreBoundedBothWays) {
    const auto roundTrip = [](const IndexSet& set) { return parseHaveMap(Bytes(encodeHaveMap(set)).subspan(1)); };
    for (const IndexSet& set : {IndexSet(), setOf({{1, 1}}), setOf({{1, 9}, {11, 11}, {300, 420}}),
                                setOf({{kHighestIndex - 9, kHighestIndex}})}) {
        EXPECT_EQ(roundTrip(set), set);
    }
    // Kept are the highest index and the 8193 below it. In the next case 1 lies outside that span,
    // so no bits follow the 9000.
    EXPECT_EQ(roundTrip(setOf({{1, 20'000}})), setOf({{20'000 - 8193, 20'000}}));
    EXPECT_EQ(toHex(encodeHaveMap(setOf({{1, 1}, {9000, 9000}}))), "22c628");

    EXPECT_EQ(parseHaveMap(fromHex("03 ff")), setOf({{1, 3}}));
    EXPECT_FALSE(parseHaveMap(fromHex("00 ff")));
    // The number is 8 * 2^20, high enough for all the bits to count, but the parser stops after
    // 1025 bytes of them.
    Data huge = fromHex("84 80 80 00");
    huge.resize(1 << 20, 0xff);
    EXPECT_EQ(parseHaveMap(huge)->count(), 1025u * 8 + 1);
}

TEST(GroupMessages, DescriptorsAreCheckedAndTheirValuesBounded) {
    SimpleMetadataAdapter adapter;
    const auto parse = [&](std::string_view hex) { return StreamDescriptor::parse(fromHex(hex), adapter); };
    for (const char* hex : {"", "21", "22 02 01 73", "21 02 00 6d", "21 02 01 73 02 01 73", "21 02 01 73 05 03"}) {
        EXPECT_FALSE(parse(hex)) << hex;
    }

    const auto descriptor = parse("21 02006d 020173 0102 02030a 0404bd8440 020507 0106 020709 0263ff 00 ff");
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(descriptor->metadata, "m");
    EXPECT_EQ(descriptor->giveUpWindow, 40u);
    EXPECT_EQ(descriptor->idleLimit, 450'000u);
    Data built;
    descriptor->buildDescriptor(built);
    // The window of 10 is raised to 40 (28), and the idle limit of 1'000'000 lowered to 450'000.
    // The metadata, the unknown option 63 and what follows 00 are left out.
    EXPECT_EQ(built, fromHex("020173 0102 0106 020328 04049bbb50 020507 020709"));
}

TEST(GroupMessages, BitVectorForgetsBitsThatItLoses) {
    BitVector bits(fromHex("ff ff"));
    bits.setBitCount(3);
    EXPECT_FALSE(bits.setBit(true, 3));
    bits.setBitCount(12);
    EXPECT_TRUE(bits.setBit(true, 9));
    // The bits from 3 up were lost at the cut and stay 0 after the growth. Bit 9 is the second bit
    // of the second byte.
    EXPECT_EQ(toHex(bits.bytes()), "0702");
}

}  // namespace
}  // namespace qf::rtmfp::sim
