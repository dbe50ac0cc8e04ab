/*
 * Ranks values by their place in a given list and leaves the rest to natural order. The
 * constructor sorts the entries by value for binary search, while each keeps its original position
 * as its rank.
 */
#include "sqlite/list_order.h"

#include <algorithm>

#include "base/ascii.h"
#include "sqlite/natural_order.h"

namespace qf::sqlite {
namespace {

bool precedes(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return ascii::toLower(x) < ascii::toLower(y); });
}

}  // namespace

ListOrder::ListOrder(std::vector<std::string> values) {
    // The size before the push is the value's position in the list.
    for (std::string& value : values) entries_.push_back({std::move(value), entries_.size()});
    // Stable, so that a value which is listed twice keeps its first place.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return precedes(a.value, b.value); });
}

// With the list "b", "A", "B", the sorted entries are A (1), b (0), B (2): "B" finds b first and
// gets 0, and "c" gets 3.
size_t ListOrder::rankOf(std::string_view value) const {
    const auto entry = std::partition_point(entries_.begin(), entries_.end(),
                                            [value](const Entry& other) { return precedes(other.value, value); });
    return entry != entries_.end() && ascii::equalsIgnoringCase(entry->value, value) ? entry->rank : entries_.size();
}

int ListOrder::compare(std::string_view a, std::string_view b) const noexcept {
    const size_t rankA = rankOf(a);
    const size_t rankB = rankOf(b);
    if (rankA != rankB) return rankA < rankB ? -1 : 1;
    // Equal ranks within the list mean the same value but for case.
    return rankA == entries_.size() ? compareNaturally(a, b) : 0;
}

}  // namespace qf::sqlite
