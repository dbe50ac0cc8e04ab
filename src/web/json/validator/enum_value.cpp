/*
 * Copies a JSON value into a tree of its own and tests other values against that tree. The
 * constructor recurses through arrays and objects, so the tree keeps no reference to the source
 * document. The public matches() picks its test by the kind that was copied, and the overloads for
 * arrays and objects call it again for the parts.
 */
#include "web/json/validator/enum_value.h"

#include <algorithm>
#include <unordered_set>

namespace qf::json {

// A null takes none of the branches: content_ stays at its first alternative, nullptr, which
// matches() reaches last.
QFJsonEnumValue::QFJsonEnumValue(const Value& value) {
    if (value.IsBool()) {
        content_ = value.GetBool();
    } else if (value.IsNumber()) {
        content_ = Number(value);
    } else if (value.IsString()) {
        content_.emplace<std::string>(textOf(value));
    } else if (value.IsArray()) {
        auto& elements = content_.emplace<Array>();
        for (const Value& element : value.GetArray()) elements.emplace_back(element);
    } else if (value.IsObject()) {
        auto& members = content_.emplace<Object>();
        for (const auto& member : value.GetObject()) {
            members[std::string(textOf(member.name))] = std::make_unique<QFJsonEnumValue>(member.value);
        }
    }
}

bool QFJsonEnumValue::matches(const Value& value) const {
    if (const auto* text = std::get_if<std::string>(&content_)) return value.IsString() && textOf(value) == *text;
    // 1 matches 1.0: only one of them holds an integer, so Number compares them as doubles.
    if (const auto* number = std::get_if<Number>(&content_)) return value.IsNumber() && Number(value) == *number;
    if (const auto* truth = std::get_if<bool>(&content_)) return value.IsBool() && value.GetBool() == *truth;
    if (const auto* elements = std::get_if<Array>(&content_)) return matches(*elements, value);
    if (const auto* members = std::get_if<Object>(&content_)) return matches(*members, value);
    return value.IsNull();
}

bool QFJsonEnumValue::matches(const Array& elements, const Value& value) {
    const auto same = [](const QFJsonEnumValue& wanted, const Value& element) { return wanted.matches(element); };
    // Given both ends, std::equal also refuses arrays of different lengths.
    return value.IsArray() && std::equal(elements.begin(), elements.end(), value.Begin(), value.End(), same);
}

bool QFJsonEnumValue::matches(const Object& members, const Value& value) {
    if (!value.IsObject() || value.MemberCount() != members.size()) return false;
    // A name given twice must not stand in for one that is absent.
    std::unordered_set<std::string_view> seen;
    for (const auto& member : value.GetObject()) {
        const auto wanted = members.find(textOf(member.name));
        if (wanted == members.end() || !wanted->second->matches(member.value)) return false;
        // Against {"a":1,"b":2}, the value {"a":1,"a":1} passes the count of 2 and is refused
        // here, at its second "a".
        if (!seen.insert(wanted->first).second) return false;
    }
    return true;
}

}  // namespace qf::json
