/*
 * Checks the small value types of the RTMFP code against fixed results: variable-length numbers,
 * checksums, socket addresses, 256-bit ring positions and SHA-256 contexts. Two tests read several
 * values through a single reader, so each read also shows that the one before it consumed the
 * right number of bytes.
 */
#include <gtest/gtest.h>

#include "rtmfp/util/sha256.h"
#include "support/rtmfp/wire_peer.h"

namespace qf::rtmfp {
namespace {

using sim::hex;

TEST(VLU, RoundTripsSaturatesAndStopsAtTheEnd) {
    // Seven bits go in each byte, highest first, and the top bit says that more follow: 128 is 1 *
    // 128 + 0, hence 81 00.
    const std::pair<uint64_t, const char*> kCases[] = {{0, "00"},         {127, "7f"},
                                                       {128, "8100"},     {16383, "ff7f"},
                                                       {16384, "818000"}, {UINT64_MAX, "81ffffffffffffffff7f"}};
    for (const auto& [value, digits] : kCases) {
        EXPECT_EQ(toHex(EncodedVLU(value).bytes()), digits);
        const Data bytes = hex(digits);
        ByteReader whole(bytes), cut(Bytes(bytes).first(bytes.size() - 1));
        EXPECT_EQ(parseVLU64(whole), value);
        EXPECT_FALSE(parseVLU64(cut));
    }

    // The numbers are 2 * 2^63 and 16 * 2^28, each one past its type's maximum, so they saturate.
    // The last field claims five bytes but only four follow.
    const Data bytes = hex("82808080808080808000 9080808000 0501020304");
    ByteReader in(bytes);
    EXPECT_EQ(parseVLU64(in), UINT64_MAX);
    EXPECT_EQ(parseVLU32(in), UINT32_MAX);
    EXPECT_FALSE(parseField(in));
}

TEST(Checksum, AddsAnOddByteAsTheLowHalf) {
    // In the last case the pairs sum to 0x2ddf0, the odd byte makes that 0x2de02, folding in the
    // carry gives 0xde04, and the complement is 0x21fb.
    const std::pair<const char*, uint16_t> kCases[] = {
        {"", 0xffff}, {"0001", 0xfffe}, {"01", 0xfffe}, {"ffffffff", 0x0000}, {"0001f203f4f5f6f7 12", 0x21fb}};
    for (const auto& [digits, checksum] : kCases) EXPECT_EQ(onesComplementChecksum16(hex(digits)), checksum) << digits;
}

TEST(Sockaddr, Presentation) {
    // Of two equally long runs of zero groups the first is shortened, and a lone zero group stays
    // written out.
    const std::pair<std::string_view, const char*> kCases[] = {
        {"1.2.3.4:80", "1.2.3.4:80"},
        {"[1.2.3.4]:port 080", "1.2.3.4:80"},
        {"[::1]:1935", "[::1]:1935"},
        {"[::]:0", "[::]:0"},
        {"[2001:DB8:0:0:1:0:0:1]:1", "[2001:db8::1:0:0:1]:1"},
        {"[1:0:2:3:4:5:6:7]:1", "[1:0:2:3:4:5:6:7]:1"},
        {"[fe80::]:1", "[fe80::]:1"},
        {"[::ffff:102:304]:1", "[::ffff:1.2.3.4]:1"},
        {"[0:0:0:0:0:0:1.2.3.4]:1", "[::1.2.3.4]:1"},
    };
    for (const auto& [text, canonical] : kCases) {
        Sockaddr address;
        EXPECT_EQ(address.setFromPresentation(text), text.size()) << text;
        EXPECT_EQ(address.toPresentation(), canonical);
    }
    for (const char* text : {"", "1.2.3.4", "1.2.3.4:65536", "1.2.3.256:80", "1.2.3:80", "1.2.3.4.5:80", "[::1]",
                             "[:1]:1", "[1::2::3]:1", "[12345::]:1", "[1:2:3:4:5:6:7]:1", "[1:2:3:4:5:6:7:8:9]:1"}) {
        EXPECT_EQ(Sockaddr().setFromPresentation(text), 0) << text;
    }
}

TEST(Sockaddr, WireFormAndFamilies) {
    Sockaddr address = sim::address("192.0.2.1:1935");
    address.setOrigin(AddressOrigin::observed);
    Data bytes;
    address.encode(bytes);
    // The change of family gives the IPv4-mapped form, which takes 19 bytes where the IPv4 form
    // took 7. The cut reader below gets 18 of them.
    ASSERT_TRUE(address.setFamily(AddressFamily::ipv6));
    address.encode(bytes);
    EXPECT_EQ(bytes, hex("02 c0000201 078f  82 00000000000000000000ffffc0000201 078f"));

    ByteReader in(bytes), cut(Bytes(bytes).subspan(7, 18));
    EXPECT_EQ(Sockaddr::decode(in), sim::address("192.0.2.1:1935"));
    EXPECT_EQ(Sockaddr::decode(in), address);
    EXPECT_FALSE(Sockaddr::decode(cut));
    EXPECT_TRUE(address.isCompatibleWithFamily(AddressFamily::ipv4));
    EXPECT_FALSE(sim::address("[::1]:1").isCompatibleWithFamily(AddressFamily::ipv4));
}

TEST(UINT256, RingArithmetic) {
    const auto small = [](uint32_t value) { return UINT256{{0, 0, 0, 0, 0, 0, 0, value}}; };
    EXPECT_EQ(UINT256::allOnes() + small(3), small(2));
    EXPECT_EQ(UINT256::half() - UINT256::one(), UINT256::allOnes().shiftRight());
    // The distance goes the shorter way round, so the order of the arguments does not matter: from
    // the top value to 4 is five steps, through zero.
    EXPECT_EQ(UINT256::ringDistance(UINT256::allOnes(), small(4)), small(5));
    EXPECT_EQ(UINT256::ringDistance(small(4), UINT256::allOnes()), small(5));
    EXPECT_TRUE(UINT256::ringDistanceNotLess(small(10), small(5), small(20)));
    EXPECT_FALSE(UINT256::ringDistanceNotLess(small(10), small(20), small(5)));
    // The fraction is taken of the whole ring of 2^256, so 2^-256 gives 1.
    EXPECT_EQ(UINT256::fromFraction(0x1p-256), UINT256::one());
    EXPECT_EQ(UINT256::fromFraction(0.75), UINT256::half() + UINT256::half().shiftRight());
    EXPECT_EQ(UINT256::fromBytes(sha256(asBytes("abc"))).words[0], 0xba7816bf);
}

TEST(SHA256Context, RefusesInputAfterItsResult) {
    SHA256Context context;
    context.input(asBytes("a"));
    context.input(asBytes("bc"));
    EXPECT_EQ(context.result(), sha256(asBytes("abc")));
    EXPECT_EQ(context.result(), sha256(asBytes("abc")));
    // A refused input also withdraws the result, until a reset starts over.
    EXPECT_FALSE(context.input(asBytes("d")));
    EXPECT_FALSE(context.result());
    context.reset();
    EXPECT_EQ(context.result(), sha256({}));
}

}  // namespace
}  // namespace qf::rtmfp
