#pragma once

#include <algorithm>
#include <vector>

#include "base/ref.h"

namespace qf::rtmfp {

/// A few objects that take turns at some job.
template <class T>
class Rotation {
public:
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    void append(T& entry) { entries_.emplace_back(&entry); }
    void prepend(T& entry) { entries_.emplace(entries_.begin(), &entry); }
    void remove(const T& entry) { std::erase(entries_, &entry); }
    void moveToEnd(const T& entry) { moveToEnd(std::find(entries_.begin(), entries_.end(), &entry)); }

    /// Offers the turn to each in order. The first for which `take` is true goes to the end; false when there is none.
    /// `take` must not change the rotation.
    template <class Take>
    bool offerTurn(Take&& take) {
        return moveToEnd(std::find_if(entries_.begin(), entries_.end(), [&](const Ref<T>& e) { return take(*e); }));
    }

private:
    bool moveToEnd(typename std::vector<Ref<T>>::iterator entry) {
        if (entry == entries_.end()) return false;
        std::rotate(entry, entry + 1, entries_.end());
        return true;
    }

    std::vector<Ref<T>> entries_;
};

}  // namespace qf::rtmfp
