/*
 * Does set arithmetic on sorted, inclusive ranges that may reach both ends of the 64-bit span. Two
 * binary searches find the stretch of ranges an edit touches. Edits of one range work in place,
 * while operations on whole sets build a new vector in order. The counted set leans on the plain
 * one: it cuts itself along a set and its complement, raises the first part and merges the two.
 */
#include "rtmfp/util/index_set.h"

#include <algorithm>

namespace qf::rtmfp {
namespace {

// Disjoint ascending ranges have ascending ends too, so a binary search works. In [2,4] [8,9],
// index 4 finds the first range and 5 the second.
auto firstEndingFrom(auto& ranges, uint64_t index) {
    return std::partition_point(ranges.begin(), ranges.end(), [=](const auto& range) { return range.end < index; });
}

// With `firstEndingFrom` it brackets the ranges that meet an interval. Equal iterators mean that
// none does.
auto firstStartingAfter(auto& ranges, uint64_t index) {
    return std::partition_point(ranges.begin(), ranges.end(), [=](const auto& range) { return range.start <= index; });
}

// Both inputs must be sorted by start. The result may still overlap or touch.
template <class R>
std::vector<R> mergedByStart(const std::vector<R>& a, const std::vector<R>& b) {
    std::vector<R> merged(a.size() + b.size());
    std::merge(a.begin(), a.end(), b.begin(), b.end(), merged.begin(),
               [](const R& x, const R& y) { return x.start < y.start; });
    return merged;
}

}  // namespace

uint64_t IndexSet::count() const {
    uint64_t total = 0;
    // Ends are included, so [5,5] counts 1. The full span would wrap to 0 without saturation.
    for (const Range& range : ranges_) total = saturatingAdd(total, saturatingAdd(range.end - range.start, 1));
    return total;
}

std::optional<uint64_t> IndexSet::firstIndexFrom(uint64_t index) const {
    const auto range = firstEndingFrom(ranges_, index);
    if (range == ranges_.end()) return std::nullopt;
    return std::max(index, range->start);
}

void IndexSet::addRange(uint64_t start, uint64_t end) {
    if (end < start) return;
    // The search reaches one index further on each side, so that touching ranges fuse: adding 5..7
    // to [2,4] [8,9] gives [2,9]. The guards keep 0 and the highest index from wrapping.
    const auto first = firstEndingFrom(ranges_, start == 0 ? 0 : start - 1);
    const auto beyond = firstStartingAfter(ranges_, saturatingAdd(end, 1));
    if (first == beyond) {
        ranges_.insert(first, {start, end});
        return;
    }
    *first = {std::min(start, first->start), std::max(end, (beyond - 1)->end)};
    ranges_.erase(first + 1, beyond);
}

void IndexSet::removeRange(uint64_t start, uint64_t end) {
    if (end < start) return;
    auto first = firstEndingFrom(ranges_, start);
    auto beyond = firstStartingAfter(ranges_, end);
    if (first == beyond) return;

    // A hole within one range splits it: [2,9] without 4..5 becomes [2,3] [6,9]. The upper part is
    // copied before the old end is overwritten.
    if (first->start < start && first->end > end) {
        const Range upper{end + 1, first->end};
        first->end = start - 1;
        ranges_.insert(beyond, upper);
        return;
    }
    // The outer ranges are trimmed and left out of the erasure: [2,4] [6,7] [9,12] without 4..9
    // becomes [2,3] [10,12].
    if ((beyond - 1)->end > end) (--beyond)->start = end + 1;
    if (first->start < start) (first++)->end = start - 1;
    ranges_.erase(first, beyond);
}

// Sets come from peers. Editing one in place, range by range, would move its tail each time, which is quadratic.

void IndexSet::addIndexSet(const IndexSet& other) {
    if (other.rangeCount() == 1) return addRange(other.firstIndex(), other.lastIndex());
    // The merged copy exists before the clear, so a set can be added to itself.
    const std::vector<Range> merged = mergedByStart(ranges_, other.ranges_);
    ranges_.clear();
    for (const Range& range : merged) {
        // Starts ascend, so only the last range can meet the next one. The empty case needs its
        // own test because `lastIndex` is then 0.
        if (isEmpty() || range.start > saturatingAdd(lastIndex(), 1)) {
            ranges_.push_back(range);
        } else {
            ranges_.back().end = std::max(lastIndex(), range.end);
        }
    }
}

void IndexSet::removeIndexSet(const IndexSet& other) {
    if (other.rangeCount() == 1) return removeRange(other.firstIndex(), other.lastIndex());
    intersectIndexSet(other.complement());
}

void IndexSet::intersectIndexSet(const IndexSet& other) {
    std::vector<Range> common;
    for (const Range& mine : ranges_) {
        // One of their ranges can span several of ours, so each of ours searches afresh.
        for (auto theirs = firstEndingFrom(other.ranges_, mine.start);
             theirs != other.ranges_.end() && theirs->start <= mine.end; ++theirs) {
            common.push_back({std::max(mine.start, theirs->start), std::min(mine.end, theirs->end)});
        }
    }
    ranges_ = std::move(common);
}

IndexSet IndexSet::complement() const {
    IndexSet gaps;
    uint64_t next = 0;
    for (const Range& range : ranges_) {
        if (range.start > next) gaps.ranges_.push_back({next, range.start - 1});
        // Nothing can follow, and `end + 1` would wrap to 0.
        if (range.end == kHighestIndex) return gaps;
        next = range.end + 1;
    }
    gaps.ranges_.push_back({next, kHighestIndex});
    return gaps;
}

void CountedIndexSet::addRangeCounted(uint64_t start, uint64_t end) {
    IndexSet range;
    range.addRange(start, end);
    addCountedRanges(range);
}

void CountedIndexSet::addCountedRanges(const IndexSet& other) {
    // Both halves are cut from the old `ranges_`, which is replaced last. With 1..4 counted once,
    // adding 3..6 gives 1..2 once, 3..4 twice and 5..6 once.
    std::vector<CountedRange> raised = countedRangesFor(other);
    for (CountedRange& piece : raised) ++piece.count;
    std::vector<CountedRange> unchanged = countedRangesFor(other.complement());
    std::erase_if(unchanged, [](const CountedRange& piece) { return piece.count == 0; });
    ranges_ = mergedByStart(raised, unchanged);
}

std::vector<CountedRange> CountedIndexSet::countedRangesFor(const IndexSet& wanted) const {
    std::vector<CountedRange> pieces;
    for (const Range& range : wanted.ranges()) appendPieces(range, pieces);
    return pieces;
}

// `range` is a copy whose start moves up as pieces are cut off. It must not be empty.
void CountedIndexSet::appendPieces(Range range, std::vector<CountedRange>& pieces) const {
    for (auto counted = firstEndingFrom(ranges_, range.start); counted != ranges_.end() && counted->start <= range.end;
         ++counted) {
        if (counted->start > range.start) pieces.push_back({range.start, counted->start - 1, 0});
        pieces.push_back({std::max(range.start, counted->start), std::min(range.end, counted->end), counted->count});
        if (counted->end >= range.end) return;
        range.start = counted->end + 1;
    }
    pieces.push_back({range.start, range.end, 0});
}

}  // namespace qf::rtmfp
