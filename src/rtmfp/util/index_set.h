#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace qf::rtmfp {

constexpr uint64_t kHighestIndex = std::numeric_limits<uint64_t>::max();

constexpr uint64_t saturatingAdd(uint64_t a, uint64_t b) {
    return b > kHighestIndex - a ? kHighestIndex : a + b;
}

/// Both ends are included.
struct Range {
    bool operator==(const Range&) const = default;

    uint64_t start = 0;
    uint64_t end = 0;
};

struct CountedRange {
    bool operator==(const CountedRange&) const = default;

    uint64_t start = 0;
    uint64_t end = 0;
    uint32_t count = 0;
};

/// A set of 64-bit indices, kept as ascending ranges that neither overlap nor touch. A range that ends below its start
/// is empty.
class IndexSet {
public:
    bool operator==(const IndexSet&) const = default;

    const std::vector<Range>& ranges() const { return ranges_; }
    size_t rangeCount() const { return ranges_.size(); }
    bool isEmpty() const { return ranges_.empty(); }
    /// The set of all indices counts one short.
    uint64_t count() const;
    /// 0 for an empty set.
    uint64_t firstIndex() const { return isEmpty() ? 0 : ranges_.front().start; }
    uint64_t lastIndex() const { return isEmpty() ? 0 : ranges_.back().end; }

    /// The lowest member that is not below `index`.
    std::optional<uint64_t> firstIndexFrom(uint64_t index) const;
    bool contains(uint64_t index) const { return firstIndexFrom(index) == index; }

    void addRange(uint64_t start, uint64_t end);
    void removeRange(uint64_t start, uint64_t end);
    void addIndex(uint64_t index) { addRange(index, index); }
    void removeIndex(uint64_t index) { removeRange(index, index); }
    void removeAllRanges() { ranges_.clear(); }

    void addIndexSet(const IndexSet& other);
    void removeIndexSet(const IndexSet& other);
    void intersectIndexSet(const IndexSet& other);
    void addComplementOf(const IndexSet& other) { addIndexSet(other.complement()); }
    IndexSet complement() const;

private:
    std::vector<Range> ranges_;
};

/// Counts how often each index was added.
class CountedIndexSet {
public:
    /// Ascending and disjoint; neighbours stay apart.
    const std::vector<CountedRange>& ranges() const { return ranges_; }

    void addRangeCounted(uint64_t start, uint64_t end);
    void addCountedRanges(const IndexSet& other);

    /// Cuts `wanted` into ascending pieces of one count each, 0 where nothing was added.
    std::vector<CountedRange> countedRangesFor(const IndexSet& wanted) const;

private:
    void appendPieces(Range range, std::vector<CountedRange>& pieces) const;

    std::vector<CountedRange> ranges_;
};

}  // namespace qf::rtmfp
