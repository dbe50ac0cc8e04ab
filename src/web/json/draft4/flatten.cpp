#include "web/json/draft4/flatten.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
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
enum class Subject {
    sameValue,
    /// A member that "properties" names, which a pattern may also find.
    namedMember,
    /// A member whose name a pattern finds.
    matchedMember,
    /// Any other member or element.
    part,
};

/// Finding which schemas a value can meet in more than one way takes at most this much memory, in 64-bit words, and
/// this many passes over the references. A schema that needs more takes every schema that more than one reference
/// leads to for one, with all that it leads to.
constexpr size_t kMostSharingWords = size_t{1} << 20;
constexpr size_t kMostSharingPasses = 16;

constexpr size_t kNoPlace = SIZE_MAX;

/// Rows of sets of the same entries, each of which has a place in every set.
class EntrySets {
public:
    static constexpr size_t kPlacesPerWord = 64;

    static size_t wordsFor(size_t places) { return (places + kPlacesPerWord - 1) / kPlacesPerWord; }

    EntrySets(size_t rows, size_t places) : words_(wordsFor(places)), bits_(rows * words_) {}

    bool has(size_t row, size_t place) const {
        return bits_[row * words_ + place / kPlacesPerWord] >> place % kPlacesPerWord & 1;
    }

    /// True when the set changes.
    bool set(size_t row, size_t place) {
        uint64_t& word = bits_[row * words_ + place / kPlacesPerWord];
        const uint64_t old = word;
        word |= uint64_t{1} << place % kPlacesPerWord;
        return word != old;
    }

    /// Adds the entries of `from`'s row `fromRow`. True when the set changes.
    bool add(size_t row, const EntrySets& from, size_t fromRow) {
        uint64_t changes = 0;
        for (size_t i = 0; i < words_; ++i) {
            uint64_t& word = bits_[row * words_ + i];
            changes |= from.bits_[fromRow * words_ + i] & ~word;
            word |= from.bits_[fromRow * words_ + i];
        }
        return changes != 0;
    }

    /// Adds the entries that are in both of two rows.
    void addBoth(size_t row, const EntrySets& a, size_t aRow, const EntrySets& b, size_t bRow) {
        for (size_t i = 0; i < words_; ++i)
            bits_[row * words_ + i] |= a.bits_[aRow * words_ + i] & b.bits_[bRow * words_ + i];
    }

    void clear() { std::fill(bits_.begin(), bits_.end(), 0); }

private:
    size_t words_;
    std::vector<uint64_t> bits_;
};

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
    struct Reference {
        size_t index;
        Subject subject;
    };

    struct Entry {
        const Value* source;
        /// The entries that are checked against the same value as this one.
        std::vector<size_t> onSameValue;
        /// All the entries that this one refers to, once for each reference.
        std::vector<Reference> inner;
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
        entries_[current_].inner.push_back({index, subject});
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
            const Value& named = inner && inner->IsObject() ? *inner : anything_;
            result.AddMember(key, referenceTo(named, Subject::namedMember), heap);
        }
        return result;
    }

    Value copyPatternProperties(const Value& properties) {
        require(properties.IsObject(), "patternProperties is not an object");
        Value result(rapidjson::kObjectType);
        for (const auto& member : properties.GetObject()) {
            Value pattern = checkedPattern(member.name);
            result.AddMember(pattern, referenceTo(member.value, Subject::matchedMember), heap);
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

    /// Whether RapidJSON checks the value of `reference` with a validator of its own. It does so for a member that
    /// "properties" names only when a pattern finds the name too; this takes any pattern for one that may.
    static bool checkedApart(const Reference& reference, bool hasPatterns) {
        switch (reference.subject) {
            case Subject::sameValue:
            case Subject::matchedMember: return true;
            case Subject::namedMember: return hasPatterns;
            case Subject::part: return false;
        }
        return false;
    }

    static bool hasPatterns(const Entry& entry) {
        const auto isPattern = [](const Reference& reference) { return reference.subject == Subject::matchedMember; };
        return std::any_of(entry.inner.begin(), entry.inner.end(), isPattern);
    }

    /// The entries that some reference checks apart, each of which has a place in every set of them.
    struct Places {
        std::vector<size_t> entryAt;
        std::vector<size_t> placeOf;
        /// Of each entry, whether it has patterns.
        std::vector<bool> patterns;

        bool apart(size_t index, const Reference& reference) const { return checkedApart(reference, patterns[index]); }
    };

    /// The entries that a value may meet in more than one way, each with a validator of its own: only those are worth
    /// remembering. Two ways to an entry part at two references of one entry, and only those of "allOf", "anyOf",
    /// "oneOf", "not", "dependencies" and "patternProperties" can lead one value on both: the other references of an
    /// entry lead each member and each element to one schema, and members and elements are other values.
    std::vector<size_t> shared() const {
        const Places places = placesApart();
        if (places.entryAt.empty()) return {};
        if (EntrySets::wordsFor(places.entryAt.size()) * entries_.size() > kMostSharingWords) {
            return sharedByReferences();
        }
        const std::optional<EntrySets> behind = checkedBehind(places);
        if (!behind) return sharedByReferences();
        const EntrySets marked = metTwice(places, *behind);
        std::vector<size_t> shared;
        for (size_t place = 0; place < places.entryAt.size(); ++place) {
            if (marked.has(0, place)) shared.push_back(places.entryAt[place]);
        }
        return shared;
    }

    Places placesApart() const {
        Places places{{}, std::vector<size_t>(entries_.size(), kNoPlace), std::vector<bool>(entries_.size())};
        for (size_t index = 0; index < entries_.size(); ++index) {
            places.patterns[index] = hasPatterns(entries_[index]);
            for (const Reference& reference : entries_[index].inner) {
                if (!places.apart(index, reference) || places.placeOf[reference.index] != kNoPlace) continue;
                places.placeOf[reference.index] = places.entryAt.size();
                places.entryAt.push_back(reference.index);
            }
        }
        return places;
    }

    /// For each entry, those that its references, and those of all that they lead to, check apart. References that
    /// lead round in a circle take a few passes; nothing when they take too many.
    std::optional<EntrySets> checkedBehind(const Places& places) const {
        EntrySets behind(entries_.size(), places.entryAt.size());
        bool changed = true;
        for (size_t pass = 0; changed; ++pass) {
            if (pass == kMostSharingPasses) return std::nullopt;
            changed = false;
            for (size_t index = entries_.size(); index-- > 0;) {
                for (const Reference& reference : entries_[index].inner) {
                    changed |= behind.add(index, behind, reference.index);
                    if (places.apart(index, reference)) changed |= behind.set(index, places.placeOf[reference.index]);
                }
            }
        }
        return behind;
    }

    /// The entries that two references of one entry may lead one value to.
    EntrySets metTwice(const Places& places, const EntrySets& behind) const {
        // Of one entry, `onSameValue` holds what one and what two of its references of "allOf" and the like lead to,
        // `others` what its other references lead to; `found` and `named` the same for patterns and "properties".
        const size_t count = places.entryAt.size();
        EntrySets marked(1, count), way(1, count), onSameValue(2, count), others(1, count), found(2, count),
            named(1, count);
        for (size_t index = 0; index < entries_.size(); ++index) {
            if (entries_[index].inner.size() < 2) continue;
            for (EntrySets* sets : {&onSameValue, &others, &found, &named}) sets->clear();
            for (const Reference& reference : entries_[index].inner) {
                way.clear();
                way.add(0, behind, reference.index);
                if (places.apart(index, reference)) way.set(0, places.placeOf[reference.index]);
                if (reference.subject == Subject::sameValue) {
                    onSameValue.addBoth(1, way, 0, onSameValue, 0);
                    onSameValue.add(0, way, 0);
                } else {
                    others.add(0, way, 0);
                }
                if (reference.subject == Subject::matchedMember) {
                    found.addBoth(1, way, 0, found, 0);
                    found.add(0, way, 0);
                }
                if (reference.subject == Subject::namedMember) named.add(0, way, 0);
            }
            marked.add(0, onSameValue, 1);
            marked.addBoth(0, onSameValue, 0, others, 0);
            marked.add(0, found, 1);
            marked.addBoth(0, found, 0, named, 0);
        }
        return marked;
    }

    /// Every entry that more than one reference leads to, and all that it leads to.
    std::vector<size_t> sharedByReferences() const {
        // The document leads to the root, beside whatever refers to it.
        std::vector<size_t> ways(entries_.size());
        ways[0] = 1;
        for (const Entry& entry : entries_) {
            for (const Reference& reference : entry.inner) ++ways[reference.index];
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
            for (const Reference& reference : entries_[shared[i]].inner) add(reference.index);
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
