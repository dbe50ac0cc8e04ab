#pragma once

#include <algorithm>
#include <functional>
#include <set>

namespace qf::rtmfp {

/// Entries in the order of `Less`, which must not change for an entry while it is held. A new entry follows those that
/// sort the same, unless one of them is `Equal` to it: then it goes in front of that one.
template <class T, class Less = std::less<T>, class Equal = std::equal_to<T>>
class SortedCollection {
public:
    using value_type = T;

    explicit SortedCollection(Less less = {}, Equal equal = {}) : entries_(std::move(less)), equal_(std::move(equal)) {}

    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    size_t count() const { return entries_.size(); }
    bool isEmpty() const { return entries_.empty(); }

    void addObject(T object) {
        const auto position = search(object).position;
        entries_.insert(position, std::move(object));
    }

    bool containsKey(const T& object) const { return search(object).found; }

    bool removeObject(const T& object) {
        const Place place = search(object);
        if (place.found) entries_.erase(place.position);
        return place.found;
    }

    /// The collection must not be empty.
    const T& firstObject() const { return *begin(); }
    T removeFirstObject() { return std::move(entries_.extract(begin()).value()); }

    void removeAllObjects() { entries_.clear(); }

private:
    struct Place {
        typename std::multiset<T, Less>::const_iterator position;
        bool found;
    };

    Place search(const T& object) const {
        const auto [first, last] = entries_.equal_range(object);
        const auto position = std::find_if(first, last, [&](const T& entry) { return equal_(entry, object); });
        return {position, position != last};
    }

    std::multiset<T, Less> entries_;
    Equal equal_;
};

}  // namespace qf::rtmfp
