// Specialisations that replace the few members of RapidJSON 1.1.0's validator which plain input can crash. Include this
// header in place of <rapidjson/schema.h>.

#pragma once

#include <string>
#include <vector>

#include "web/json/rapid.h"
// RapidJSON's own headers follow.
#include <rapidjson/schema.h>

static_assert(RAPIDJSON_MAJOR_VERSION == 1 && RAPIDJSON_MINOR_VERSION == 1, "the repairs know RapidJSON's insides");

namespace qf::json::draft4 {

/// Compiled from the result of `flatten`.
using SchemaDocument = rapidjson::GenericSchemaDocument<Value, Heap>;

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
/// of an "enum".
template <>
inline void qf::json::draft4::SchemaDocument::CreateSchemaRecursive(const SchemaType** root, const PointerType& pointer,
                                                                    const ValueType& schemas,
                                                                    const ValueType& document) {
    for (SizeType i = 0; i < schemas.Size(); ++i) {
        CreateSchema(i == 0 ? root : nullptr, pointer.Append(i, allocator_), schemas[i], document);
    }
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

}  // namespace rapidjson
