// Specialisations that replace the few members of RapidJSON 1.1.0's validator which plain input can crash or make
// quadratic. Include this header in place of <rapidjson/schema.h>.

#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "web/json/draft4/validation_memory.h"
#include "web/json/rapid.h"
// RapidJSON's own headers follow.
#include <rapidjson/schema.h>

static_assert(RAPIDJSON_MAJOR_VERSION == 1 && RAPIDJSON_MINOR_VERSION == 1, "the repairs know RapidJSON's insides");

namespace qf::json::draft4 {

/// Compiled from the result of `flatten`.
using SchemaDocument = rapidjson::GenericSchemaDocument<Value, Heap>;
using BaseValidator =
    rapidjson::GenericSchemaValidator<SchemaDocument, rapidjson::BaseReaderHandler<>, ValidationMemory>;

/// The hashes of an array's elements so far, in sorted runs: one of 2^n hashes for each bit n that is set in their
/// count.
using ElementHashes = rapidjson::GenericValue<Utf8, ValidationMemory>;

/// False when `hash` is there already.
inline bool insertHash(ElementHashes& hashes, uint64_t hash, ValidationMemory& memory) {
    const auto less = [](const ElementHashes& a, const ElementHashes& b) { return a.GetUint64() < b.GetUint64(); };
    const auto lastRunStart = [&](size_t count) { return hashes.Begin() + (count & (count - 1)); };

    ElementHashes entry(hash);
    for (auto* end = hashes.End(); end != hashes.Begin();) {
        auto* start = lastRunStart(end - hashes.Begin());
        if (std::binary_search(start, end, entry, less)) return false;
        end = start;
    }
    hashes.PushBack(entry, memory);
    std::sort(lastRunStart(hashes.Size()), hashes.End(), less);
    return true;
}

/// A repeat count is compiled into that many copies, of 16 bytes for each state.
using RegexHeap = BoundedHeap<size_t{1} << 20>;
using RegexEngine = rapidjson::internal::GenericRegex<Utf8, RegexHeap>;

/// A zero-terminated text that RapidJSON may decode: it reads on past the end of a cut UTF-8 sequence.
class PaddedText {
public:
    /// `text` is followed by a zero byte, and outlives this object.
    explicit PaddedText(std::string_view text) : text_(text.data()) {
        constexpr size_t kLongestTail = 3;
        for (const char c : text.substr(text.size() - std::min(text.size(), kLongestTail))) {
            if (static_cast<unsigned char>(c) >= 0xC0) copy_.assign(text).append(kLongestTail, '\0');
        }
    }

    const char* get() const { return copy_.empty() ? text_ : copy_.c_str(); }

private:
    const char* text_;
    std::string copy_;
};

}  // namespace qf::json::draft4

namespace rapidjson {

/// Adds the states that `index` leads to without input, and tells whether the final one is among them. This version
/// passes each fork once, where RapidJSON's recurses without end on an expression such as `(a*)*`.
template <>
inline bool qf::json::draft4::RegexEngine::AddState(Stack<qf::json::draft4::RegexHeap>& states, SizeType index) const {
    std::vector<bool> passedForks;
    std::vector<SizeType> branches;
    bool matched = false;
    for (;;) {
        const State& state = GetState(index);
        if (state.out1 == kRegexInvalidState) {
            uint32_t& added = stateSet_[index / 32];
            const uint32_t bit = 1u << index % 32;
            if (!(added & bit)) *states.PushUnsafe<SizeType>() = index;
            added |= bit;
            matched |= state.out == kRegexInvalidState;
        } else if (passedForks.resize(stateCount_); !passedForks[index]) {
            passedForks[index] = true;
            branches.insert(branches.end(), {state.out1, state.out});
        }
        if (branches.empty()) return matched;
        index = branches.back();
        branches.pop_back();
    }
}

/// The expressions of a schema: the same engine, on an allocator that throws.
template <>
class internal::GenericRegex<UTF8<>> : public qf::json::draft4::RegexEngine {
public:
    explicit GenericRegex(const char* source)
        : qf::json::draft4::RegexEngine(qf::json::draft4::PaddedText(source).get()) {}
};

/// Compiles the elements of a flattened schema, where RapidJSON takes every object it meets for a schema, even a value
/// of an "enum". It also resolves the references, each of which RapidJSON would search for.
template <>
inline void qf::json::draft4::SchemaDocument::CreateSchemaRecursive(const SchemaType** root, const PointerType& pointer,
                                                                    const ValueType& schemas,
                                                                    const ValueType& document) {
    for (SizeType i = 0; i < schemas.Size(); ++i) {
        CreateSchema(i == 0 ? root : nullptr, pointer.Append(i, allocator_), schemas[i], document);
    }
    while (!schemaRef_.Empty()) {
        SchemaRefEntry* reference = schemaRef_.Pop<SchemaRefEntry>(1);
        *reference->schema = schemaMap_.Bottom<SchemaEntry>()[reference->target.GetTokens()->index].schema;
        reference->~SchemaRefEntry();
    }
}

/// Gathers a schema's member names without a search: a flattened schema gives them all first, and in order.
template <>
template <>
inline void internal::Schema<qf::json::draft4::SchemaDocument>::AddUniqueElement(SValue& names, const SValue& name) {
    using qf::json::textOf;
    if (names.Empty() || textOf(names[names.Size() - 1]) < textOf(name)) {
        names.PushBack(SValue(name, *allocator_), *allocator_);
    }
}

/// Finds one of those names by halving.
template <>
inline bool internal::Schema<qf::json::draft4::SchemaDocument>::FindPropertyIndex(const ValueType& name,
                                                                                  SizeType* index) const {
    using qf::json::textOf;
    const auto isBefore = [&](const Property& property) { return textOf(property.name) < textOf(name); };
    *index =
        static_cast<SizeType>(std::partition_point(properties_, properties_ + propertyCount_, isBefore) - properties_);
    return *index < propertyCount_ && textOf(properties_[*index].name) == textOf(name);
}

/// Chooses the schemas for a member's value. RapidJSON's version mistakes a member that only patterns cover: it chooses
/// no schema at all when additional properties are disallowed, and otherwise lets their schema overrule the patterns.
template <>
inline bool internal::Schema<qf::json::draft4::SchemaDocument>::Key(Context& context, const Ch* name, SizeType length,
                                                                    bool) const {
    SizeType& matches = context.patternPropertiesSchemaCount;
    matches = 0;
    for (SizeType i = 0; i < patternPropertyCount_; ++i) {
        const PatternProperty& entry = patternProperties_[i];
        if (entry.pattern && entry.pattern->Search(name)) context.patternPropertiesSchemas[matches++] = entry.schema;
    }

    context.valueSchema = GetTypeless();
    if (SizeType index = 0; FindPropertyIndex(ValueType(name, length), &index)) {
        if (context.propertyExist) context.propertyExist[index] = true;
        (matches > 0 ? context.patternPropertiesSchemas[matches++] : context.valueSchema) = properties_[index].schema;
    } else if (matches == 0 && additionalPropertiesSchema_) {
        context.valueSchema = additionalPropertiesSchema_;
    } else if (matches == 0 && !additionalProperties_) {
        RAPIDJSON_INVALID_KEYWORD_RETURN(GetAdditionalPropertiesString());
    }
    return true;
}

/// Finishes a value as RapidJSON does, but without comparing an element's hash with all those before it.
template <>
inline bool qf::json::draft4::BaseValidator::EndValue() {
    if (!CurrentSchema().EndValue(CurrentContext())) return false;
    const bool mustBeUnique = CurrentContext().arrayUniqueness;
    const uint64_t hash = mustBeUnique ? GetHashCode(CurrentContext().hasher) : 0;
    PopSchema();

    if (mustBeUnique) {
        Context& context = CurrentContext();
        void*& hashes = context.arrayElementHashCodes;
        if (!hashes) hashes = new (MallocState(sizeof(HashCodeArray))) HashCodeArray(kArrayType);
        if (!qf::json::draft4::insertHash(*static_cast<HashCodeArray*>(hashes), hash, GetStateAllocator())) {
            RAPIDJSON_INVALID_KEYWORD_RETURN(SchemaType::GetUniqueItemsString());
        }
    }
    // Takes the value's token off the pointer.
    while (!documentStack_.Empty() && *documentStack_.Pop<Ch>(1) != '/') {
    }
    return true;
}

}  // namespace rapidjson
