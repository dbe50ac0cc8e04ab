/*
 * Interns texts: one table maps each text to a single selector, so equal texts can be compared by
 * address. The C functions go through `qf::selector`, and one of them keeps the result in the
 * caller's slot, so that later calls skip the table and its lock.
 */
#include "core/threading/selector.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

using namespace qf;

namespace {

struct SelectorTable {
    std::mutex mutex;
    /// The keys are views of the selectors' own texts.
    std::unordered_map<std::string_view, Selector*> byText;
};

}  // namespace

Selector* qf::selector(std::string_view text) {
    static auto& table = *new SelectorTable;
    // A text without a NUL stays whole, since `find` then gives `npos`.
    text = text.substr(0, text.find('\0'));

    const std::lock_guard lock(table.mutex);
    if (const auto found = table.byText.find(text); found != table.byText.end()) return found->second;
    auto* made = new Selector{std::string(text)};
    table.byText.emplace(made->text, made);
    return made;
}

Selector* QFMessaging_Selector_register(const char* text) {
    return text ? selector(text) : nullptr;
}

// A null `text` leaves an empty slot null, so the next call tries again.
Selector* QFMessaging_Selector_registerConst(Selector** cacheSlot, const char* text) {
    const std::atomic_ref<Selector*> cached(*cacheSlot);
    // Threads that race here all store the same selector.
    if (!cached.load()) cached = QFMessaging_Selector_register(text);
    return cached;
}

const char* QFMessaging_Selector_toText(const Selector* selector) {
    return selector ? selector->text.c_str() : nullptr;
}
