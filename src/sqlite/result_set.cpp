/*
 * Keeps a sorted id list that is never changed in place: a reader takes a shared pointer to it,
 * and a copy swaps in another set's pointer under the lock.
 */
#include "sqlite/result_set.h"

#include <algorithm>
#include <iterator>

namespace qf::sqlite {

ResultSet::ResultSet(Ids ids) : ids_(std::make_shared<const Ids>(std::move(ids))) {}

std::shared_ptr<const ResultSet::Ids> ResultSet::ids() const {
    const std::lock_guard lock(mutex_);
    return ids_;
}

void ResultSet::copyFrom(const ResultSet& other) {
    // Taken before this set's own lock, so two mutexes are never held together: sets copied into
    // each other at once, or one into itself, cannot deadlock.
    auto copy = other.ids();
    const std::lock_guard lock(mutex_);
    ids_.swap(copy);
}

Ref<ResultSet> ResultSet::unionWith(const ResultSet& other) const {
    const auto a = ids();
    const auto b = other.ids();
    Ids merged;
    merged.reserve(a->size() + b->size());
    std::set_union(a->begin(), a->end(), b->begin(), b->end(), std::back_inserter(merged));
    return makeRef<ResultSet>(std::move(merged));
}

Ref<ResultSet> ResultSet::intersectionWith(const ResultSet& other) const {
    const auto a = ids();
    const auto b = other.ids();
    Ids common;
    common.reserve(std::min(a->size(), b->size()));
    std::set_intersection(a->begin(), a->end(), b->begin(), b->end(), std::back_inserter(common));
    return makeRef<ResultSet>(std::move(common));
}

}  // namespace qf::sqlite
