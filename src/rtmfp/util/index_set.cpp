#include "rtmfp/util/index_set.h"

#include <algorithm>

namespace qf::rtmfp {
namespace {

auto firstEndingFrom(auto& ranges, uint64_t index) {
    return std::partition_point(ranges.begin(), ranges.end(), [=](const auto& range) { return range.end < index; });
}

auto firstStartingAfter(auto& ranges, uint64_t index) {
    return std::partition_point(ranges.begin(), ranges.end(), [=](const auto& range) { return range.start <= index; });
}

}  // namespace

uint64_t IndexSet::count() const {
    uint64_t total = 0;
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

    if (first->start < start && first->end > end) {
        const Range upper{end + 1, first->end};
        first->end = start - 1;
        ranges_.insert(beyond, upper);
        return;
    }
    if ((beyond - 1)->end > end) (--beyond)->start = end + 1;
    if (first->start < start) (first++)->end = start - 1;
    ranges_.erase(first, beyond);
}

void IndexSet::addIndexSet(const IndexSet& other) {
    if (&other == this) return;
    for (const Range& range : other.ranges_) addRange(range.start, range.end);
}

void IndexSet::removeIndexSet(const IndexSet& other) {
    if (&other == this) return removeAllRanges();
    for (const Range& range : other.ranges_) removeRange(range.start, range.end);
}

void IndexSet::intersectIndexSet(const IndexSet& other) {
    std::vector<Range> common;
    for (const Range& mine : ranges_) {
        for (auto theirs = firstEndingFrom(other.ranges_, mine.start);
             theirs != other.ranges_.end() && theirs->start <= mine.end; ++theirs) {
            common.push_back({std::max(mine.start, theirs->start), std::min(mine.end, theirs->end)});
        }
    }
    ranges_ = std::move(common);
}

void IndexSet::addComplementOf(const IndexSet& other) {
    IndexSet complement;
    complement.addRange(0, kHighestIndex);
    complement.removeIndexSet(other);
    addIndexSet(complement);
}

void CountedIndexSet::addRangeCounted(uint64_t start, uint64_t end) {
    if (end < start) return;
    const auto first = firstEndingFrom(ranges_, start);
    const auto beyond = firstStartingAfter(ranges_, end);

    std::vector<CountedRange> pieces;
    appendPieces({start, end}, pieces);
    for (CountedRange& piece : pieces) ++piece.count;
    if (first != beyond) {
        const CountedRange& last = *(beyond - 1);
        if (first->start < start) pieces.insert(pieces.begin(), {first->start, start - 1, first->count});
        if (last.end > end) pieces.push_back({end + 1, last.end, last.count});
    }
    ranges_.insert(ranges_.erase(first, beyond), pieces.begin(), pieces.end());
}

void CountedIndexSet::addCountedRanges(const IndexSet& other) {
    for (const Range& range : other.ranges()) addRangeCounted(range.start, range.end);
}

std::vector<CountedRange> CountedIndexSet::countedRangesFor(const IndexSet& wanted) const {
    std::vector<CountedRange> pieces;
    for (const Range& range : wanted.ranges()) appendPieces(range, pieces);
    return pieces;
}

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
