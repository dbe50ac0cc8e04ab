/*
 * Finds a repeated array element without comparing every pair: it hashes the elements, sorts them
 * by hash, and compares in full only those whose hashes agree. This rests on hashOf giving one
 * hash to any two values that equal() accepts, so the two must change together.
 */
#include "web/json/validator/unique_items.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace qf::json {
namespace {

uint64_t mix(uint64_t a, uint64_t b) {
    const uint64_t pair[] = {a, b};
    return std::hash<std::string_view>()({reinterpret_cast<const char*>(pair), sizeof pair});
}

/// The same for equal values.
uint64_t hashOf(const Value& value) {
    if (value.IsString()) return std::hash<std::string_view>()(textOf(value));
    // Hashing as a double lets 1 and 1.0 agree. Large integers that round to the same double share
    // a hash too, and equal() tells them apart.
    if (value.IsNumber()) return std::hash<double>()(value.GetDouble());
    uint64_t hash = mix(value.GetType(), 0);
    if (value.IsArray()) {
        for (const Value& element : value.GetArray()) hash = mix(hash, hashOf(element));
    } else if (value.IsObject()) {
        // A sum comes out the same in whatever order the members stand.
        for (const auto& member : value.GetObject()) hash += mix(hashOf(member.name), hashOf(member.value));
    }
    return hash;
}

bool equalNumbers(const Value& a, const Value& b) {
    if (a.IsDouble() || b.IsDouble()) return a.GetDouble() == b.GetDouble();
    if (a.IsInt64() && b.IsInt64()) return a.GetInt64() == b.GetInt64();
    // Here at least one number is above the signed range. -1 is not a Uint64, so it cannot equal
    // 18446744073709551615.
    return a.IsUint64() && b.IsUint64() && a.GetUint64() == b.GetUint64();
}

std::vector<const Value::Member*> membersByName(const Value& object) {
    std::vector<const Value::Member*> members;
    members.reserve(object.MemberCount());
    for (const auto& member : object.GetObject()) members.push_back(&member);
    // The sort is stable, so the values of a repeated name are compared in document order.
    std::stable_sort(members.begin(), members.end(),
                     [](const auto* a, const auto* b) { return textOf(a->name) < textOf(b->name); });
    return members;
}

/// RapidJSON's own `==` takes -1 for the highest unsigned integer, and is quadratic in an object's members.
bool equal(const Value& a, const Value& b) {
    if (a.GetType() != b.GetType()) return false;
    if (a.IsString()) return textOf(a) == textOf(b);
    if (a.IsNumber()) return equalNumbers(a, b);
    if (a.IsArray()) return std::equal(a.Begin(), a.End(), b.Begin(), b.End(), equal);
    // Null, true and false each have a type of their own, so the same type means the same value.
    if (!a.IsObject()) return true;
    const auto left = membersByName(a);
    const auto right = membersByName(b);
    return std::equal(left.begin(), left.end(), right.begin(), right.end(), [](const auto* x, const auto* y) {
        return equal(x->name, y->name) && equal(x->value, y->value);
    });
}

// Ordered by hash and then by index, as the fields are declared; within one hash, a later entry is
// a later element.
struct HashedElement {
    uint64_t hash;
    rapidjson::SizeType index;

    auto operator<=>(const HashedElement&) const = default;
};

}  // namespace

std::optional<size_t> firstRepeatedElement(const Value& array) {
    std::vector<HashedElement> elements;
    elements.reserve(array.Size());
    for (rapidjson::SizeType index = 0; index < array.Size(); ++index)
        elements.push_back({hashOf(array[index]), index});
    std::sort(elements.begin(), elements.end());

    size_t first = array.Size();
    for (auto element = elements.begin(); element != elements.end(); ++element) {
        // Ends once this element has found its equal, or if its index cannot lower `first`. In [5,
        // 3, 3, 5] the 3s offer 1 and the 5s offer 0, so the result is 0 whichever hash sorts
        // first.
        for (auto later = element + 1; element->index < first && later != elements.end(); ++later) {
            if (later->hash != element->hash) break;
            if (equal(array[element->index], array[later->index])) first = element->index;
        }
    }
    return first < array.Size() ? std::optional(first) : std::nullopt;
}

}  // namespace qf::json
