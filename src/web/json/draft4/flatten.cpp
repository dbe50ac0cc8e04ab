#include "web/json/draft4/flatten.h"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "web/json/document.h"
#include "web/json/draft4/repairs.h"
#include "web/json/draft4/schema.h"

namespace qf::json::draft4 {
namespace {

constexpr const char* kCycle = "references form a cycle";

/// The keywords that hold no schemas.
constexpr std::array kPlainKeywords = {
    "type",        "enum",      "required", "minProperties", "maxProperties",    "minItems",         "maxItems",
    "minLength",   "maxLength", "minimum",  "maximum",       "exclusiveMinimum", "exclusiveMaximum", "multipleOf",
    "uniqueItems",
};

/// What an inner schema is checked against.
enum class Subject { sameValue, part };

void require(bool condition, const char* reason) {
    if (!condition) throw InvalidSchema(reason);
}

/// RapidJSON ignores most expressions that it cannot compile, but throws on some, and would then leak the schema.
Value checkedPattern(const Value& expression) {
    try {
        rapidjson::internal::GenericRegex<Utf8> trial(expression.GetString());
    } catch (const std::exception&) {
        throw InvalidSchema("cannot compile the pattern " + std::string(textOf(expression)));
    }
    return {expression, heap};
}

/// Every member name that `schema` mentions, with what "properties" says of it, or null.
std::map<std::string_view, const Value*> namedMembers(const Value& schema) {
    std::map<std::string_view, const Value*> named;
    const auto addNames = [&](const Value& names) {
        if (!names.IsArray()) return;
        for (const Value& name : names.GetArray()) {
            if (name.IsString()) named.try_emplace(textOf(name));
        }
    };

    if (const Value* properties = findMember(schema, "properties"); properties && properties->IsObject()) {
        for (const auto& member : properties->GetObject()) named[textOf(member.name)] = &member.value;
    }
    if (const Value* required = findMember(schema, "required")) addNames(*required);
    if (const Value* dependencies = findMember(schema, "dependencies"); dependencies && dependencies->IsObject()) {
        for (const auto& member : dependencies->GetObject()) {
            named.try_emplace(textOf(member.name));
            addNames(member.value);
        }
    }
    return named;
}

class Flattener {
public:
    explicit Flattener(const Value& root) : root_(root) {}

    Flattened run() {
        Value schemas(rapidjson::kArrayType);
        indexOf(root_.IsObject() ? root_ : anything_);
        for (current_ = 0; current_ < entries_.size(); ++current_)
            schemas.PushBack(copy(*entries_[current_].source), heap);
        require(!hasCycle(), kCycle);
        return {std::move(schemas), shared()};
    }

private:
    struct Entry {
        const Value* source;
        /// The entries that are checked against the same value as this one.
        std::vector<size_t> onSameValue;
        /// All the entries that this one refers to, once for each reference.
        std::vector<size_t> inner;
    };

    /// What the "$ref" of `schema` leads to, or null if it has none that is a pointer into this document.
    const Value* targetOf(const Value& schema) const {
        const Value* reference = findMember(schema, "$ref");
        if (!reference || !reference->IsString() || !textOf(*reference).starts_with('#')) return nullptr;
        const Pointer pointer(reference->GetString(), reference->GetStringLength());
        if (!pointer.IsValid()) return nullptr;
        const Value* target = find(root_, pointer);
        return target ? target : &anything_;
    }

    /// The element that stands for `schema`. One that is new waits its turn to be copied.
    size_t indexOf(const Value& schema) {
        std::unordered_set<const Value*> chain;
        const Value* last = &schema;
        while (!indexes_.contains(last)) {
            require(last->IsObject(), "a schema is not an object");
            require(chain.insert(last).second, kCycle);
            if (const Value* target = targetOf(*last)) {
                last = target;
            } else {
                indexes_[last] = entries_.size();
                entries_.push_back({last});
            }
        }
        const size_t index = indexes_[last];
        for (const Value* link : chain) indexes_[link] = index;
        return index;
    }

    Value referenceTo(const Value& schema, Subject subject) {
        const size_t index = indexOf(schema);
        entries_[current_].inner.push_back(index);
        if (subject == Subject::sameValue) entries_[current_].onSameValue.push_back(index);
        Value reference(rapidjson::kObjectType);
        reference.AddMember("$ref", Value(("#/" + std::to_string(index)).c_str(), heap), heap);
        return reference;
    }

    Value referencesTo(const Value& schemas, Subject subject) {
        Value references(rapidjson::kArrayType);
        for (const Value& schema : schemas.GetArray()) references.PushBack(referenceTo(schema, subject), heap);
        return references;
    }

    Value copyProperties(const Value& schema) {
        Value result(rapidjson::kObjectType);
        for (const auto& [name, inner] : namedMembers(schema)) {
            Value key(name.data(), static_cast<rapidjson::SizeType>(name.size()), heap);
            result.AddMember(key, referenceTo(inner && inner->IsObject() ? *inner : anything_, Subject::part), heap);
        }
        return result;
    }

    Value copyPatternProperties(const Value& properties) {
        require(properties.IsObject(), "patternProperties is not an object");
        Value result(rapidjson::kObjectType);
        for (const auto& member : properties.GetObject()) {
            Value pattern = checkedPattern(member.name);
            result.AddMember(pattern, referenceTo(member.value, Subject::part), heap);
        }
        return result;
    }

    Value copyDependency(const Value& dependency) {
        if (dependency.IsObject()) return referenceTo(dependency, Subject::sameValue);
        if (dependency.IsArray()) {
            for (const Value& name : dependency.GetArray()) require(name.IsString(), "a dependency is not a name");
        }
        return {dependency, heap};
    }

    /// Of a repeated name the last is kept: RapidJSON has room for one.
    Value copyDependencies(const Value& dependencies) {
        Value result(rapidjson::kObjectType);
        std::unordered_set<std::string_view> names;
        for (auto member = dependencies.MemberEnd(); member != dependencies.MemberBegin();) {
            --member;
            if (!names.insert(textOf(member->name)).second) continue;
            Value dependency = copyDependency(member->value);
            result.AddMember(Value(member->name, heap), dependency, heap);
        }
        return result;
    }

    /// Null for a keyword that RapidJSON does not know, and for content of a kind that it passes over.
    Value copyContent(std::string_view keyword, const Value& content) {
        if (keyword == "allOf" || keyword == "anyOf" || keyword == "oneOf") {
            return content.IsArray() ? referencesTo(content, Subject::sameValue) : Value();
        }
        if (keyword == "items" && content.IsArray()) return referencesTo(content, Subject::part);
        if (keyword == "items" || keyword == "additionalItems" || keyword == "additionalProperties") {
            return content.IsObject() ? referenceTo(content, Subject::part) : Value(content, heap);
        }
        if (keyword == "not") return referenceTo(content, Subject::sameValue);
        if (keyword == "pattern") return content.IsString() ? checkedPattern(content) : Value();
        if (keyword == "patternProperties") return copyPatternProperties(content);
        if (keyword == "dependencies") return content.IsObject() ? copyDependencies(content) : Value();
        const bool plain = std::find(kPlainKeywords.begin(), kPlainKeywords.end(), keyword) != kPlainKeywords.end();
        return plain ? Value(content, heap) : Value();
    }

    Value copy(const Value& schema) {
        Value result(rapidjson::kObjectType);
        result.AddMember("properties", copyProperties(schema), heap);
        for (const auto& member : schema.GetObject()) {
            if (textOf(member.name) == "properties") continue;
            Value content = copyContent(textOf(member.name), member.value);
            result.AddMember(Value(member.name, heap), content, heap);
        }
        return result;
    }

    /// Takes away the entries that nothing leads to, over and over. What is left then lies on or behind a cycle.
    bool hasCycle() const {
        std::vector<size_t> leadingIn(entries_.size());
        for (const Entry& entry : entries_) {
            for (const size_t index : entry.onSameValue) ++leadingIn[index];
        }
        std::vector<size_t> taken;
        for (size_t index = 0; index < entries_.size(); ++index) {
            if (leadingIn[index] == 0) taken.push_back(index);
        }
        for (size_t i = 0; i < taken.size(); ++i) {
            for (const size_t index : entries_[taken[i]].onSameValue) {
                if (--leadingIn[index] == 0) taken.push_back(index);
            }
        }
        return taken.size() < entries_.size();
    }

    std::vector<size_t> shared() const {
        // The document leads to the root, beside whatever refers to it.
        std::vector<size_t> ways(entries_.size());
        ways[0] = 1;
        for (const Entry& entry : entries_) {
            for (const size_t index : entry.inner) ++ways[index];
        }
        std::vector<bool> isShared(entries_.size());
        std::vector<size_t> shared;
        const auto add = [&](size_t index) {
            if (!isShared[index]) shared.push_back(index);
            isShared[index] = true;
        };
        for (size_t index = 0; index < entries_.size(); ++index) {
            if (ways[index] > 1) add(index);
        }
        for (size_t i = 0; i < shared.size(); ++i) {
            for (const size_t index : entries_[shared[i]].inner) add(index);
        }
        return shared;
    }

    const Value& root_;
    const Value anything_{rapidjson::kObjectType};
    std::vector<Entry> entries_;
    std::unordered_map<const Value*, size_t> indexes_;
    size_t current_ = 0;
};

}  // namespace

Flattened flatten(const Value& source) {
    return Flattener(source).run();
}

}  // namespace qf::json::draft4
