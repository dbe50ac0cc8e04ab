/*
 * Turns sets of held numbers into messages and back, in two unrelated forms. Object sets travel as
 * pairs of distance and length, each measured from where the previous range ended; a single update
 * uses the same layout, so `parseHaveSet` reads both. Stream fragments travel as their highest
 * number and a bitmap that counts downwards from it. A damaged range list yields what was read so
 * far, while a bitmap message without a usable highest number yields nothing.
 */
#include "rtmfp/group/have_messages.h"

#include <algorithm>

#include "rtmfp/group/bit_vector.h"
#include "rtmfp/group/messages.h"

namespace qf::rtmfp {
namespace {

/// Ranges never touch, so the next one starts at least this far beyond the end of the last.
constexpr uint64_t kSmallestStep = 2;
constexpr uint64_t kLongestBitmap = 8193;

/// `base` plus the next number of the message, unless the sum is no index.
std::optional<uint64_t> readOffset(ByteReader& in, uint64_t base) {
    const auto offset = parseVLU64(in);
    // Compares by subtraction, because adding a huge offset first could wrap round to a small
    // index.
    if (!offset || *offset > kHighestIndex - base) return std::nullopt;
    return base + *offset;
}

}  // namespace

// Ranges 3-5 and 9-9 become 3, 2, 2, 0: start 3, length 2, then 9 measured from base 7, and length
// 0.
Data encodeHaveSet(const IndexSet& have) {
    Data out = makeMessage(SwarmMessage::have);
    uint64_t base = 0;
    for (const Range& range : have.ranges()) {
        appendVLU(out, range.start - base);
        appendVLU(out, range.end - range.start);
        base = range.end + kSmallestStep;
    }
    return out;
}

Data encodeHaveUpdate(Range range, bool removed) {
    Data out = makeMessage(removed ? SwarmMessage::haveNoLonger : SwarmMessage::have, range.start);
    // A single index goes without a length, which `parseHaveSet` recognises by the message ending
    // after one number.
    if (range.end > range.start) appendVLU(out, range.end - range.start);
    return out;
}

IndexSet parseHaveSet(Bytes payload) {
    IndexSet set;
    ByteReader in(payload);
    auto start = parseVLU64(in);
    if (start && in.atEnd()) set.addIndex(*start);
    while (start) {
        const auto end = readOffset(in, *start);
        if (!end) break;
        set.addRange(*start, *end);
        // Past this point the next base would be no index, so no further range can follow.
        if (*end > kHighestIndex - kSmallestStep) break;
        start = readOffset(in, *end + kSmallestStep);
    }
    return set;
}

Data encodeHaveMap(const IndexSet& have) {
    if (have.isEmpty()) return makeMessage(MulticastMessage::haveMap);

    const uint64_t highest = have.lastIndex();
    // Starts the bitmap at the lowest held number within reach, so no bits are spent on a gap at
    // the bottom.
    const uint64_t lowest = *have.firstIndexFrom(highest - std::min(highest, kLongestBitmap));
    BitVector bitmap(highest - lowest);
    for (auto range = have.ranges().rbegin(); range != have.ranges().rend() && range->end >= lowest; ++range) {
        for (uint64_t number = std::max(range->start, lowest); number <= range->end && number < highest; ++number) {
            // Bit 0 stands for the number just below the highest, which itself gets no bit. For 5,
            // 7 and 8 the bitmap has three bits, with bit 0 set for 7 and bit 2 for 5.
            bitmap.setBit(true, highest - 1 - number);
        }
    }
    Data out = makeMessage(MulticastMessage::haveMap, highest);
    appendBytes(out, bitmap.bytes());
    return out;
}

std::optional<IndexSet> parseHaveMap(Bytes payload) {
    IndexSet set;
    // An empty payload is a valid message from a member that holds nothing, unlike the `nullopt`
    // below.
    if (payload.empty()) return set;
    ByteReader in(payload);
    const uint64_t highest = parseVLU64(in).value_or(0);
    if (highest == 0) return std::nullopt;

    const BitVector bitmap(*in.take(std::min(in.remaining(), BitVector::bytesForBits(kLongestBitmap))));
    const auto isHeld = [&](uint64_t number) { return number == highest || bitmap.bit(highest - 1 - number); };
    // Padding bits must not lead below 1. With a highest number of 8 and 8 bits, the scan starts
    // at 1; bits 0 and 2 then give the ranges 5-5 and 7-8. It ends because the highest number
    // counts as held.
    for (uint64_t number = highest - std::min<uint64_t>(bitmap.bitCount(), highest - 1);; ++number) {
        if (!isHeld(number)) continue;
        const uint64_t start = number;
        while (number < highest && isHeld(number + 1)) ++number;
        set.addRange(start, number);
        if (number == highest) return set;
    }
}

}  // namespace qf::rtmfp
