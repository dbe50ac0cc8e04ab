/*
 * Keeps the errors in a vector for their order, and finds repeats through a hash table of
 * positions in that vector.
 */
#include "web/json/validator/error_list.h"

#include <functional>
#include <utility>

namespace qf::json {

void ErrorList::add(std::string path, std::string description) {
    // Growing comes first, as it would invalidate the index found below. With 8 errors in 16
    // slots, 18 > 16 doubles the table, so a probe always meets a free slot.
    if (2 * (errors_.size() + 1) > slots_.size()) grow();
    const size_t hash = std::hash<std::string>()(description);
    // The size is a power of two, so the mask wraps an index around.
    const size_t mask = slots_.size() - 1;
    size_t index = hash & mask;
    for (; slots_[index].number != 0; index = (index + 1) & mask) {
        if (slots_[index].hash != hash) continue;
        const QFJsonValidationError& known = errors_[slots_[index].number - 1];
        if (known.path == path && known.description == description) return;
    }
    errors_.push_back({std::move(path), std::move(description)});
    slots_[index] = {hash, errors_.size()};
}

void ErrorList::grow() {
    const std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots_.empty() ? 16 : 2 * slots_.size()));
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.number == 0) continue;
        // The entries are distinct already, so the first free slot will do.
        size_t index = slot.hash & mask;
        while (slots_[index].number != 0) index = (index + 1) & mask;
        slots_[index] = slot;
    }
}

}  // namespace qf::json
