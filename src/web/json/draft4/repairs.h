// Specialisations that replace the few members of RapidJSON 1.1.0's validator which plain input can crash, or make
// quadratic or exponential. Include this header in place of <rapidjson/schema.h>.

#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "web/json/draft4/validation_memory.h"
#include "web/json/rapid.h"
// RapidJSON's own headers follow.
#include <rapidjson/schema.h>

static_assert(RAPIDJSON_MAJOR_VERSION == 1 && RAPIDJSON_MINOR_VERSION == 1, "the repairs know RapidJSON's insides");

namespace qf::json::draft4 {

/// Compiled from the result of `flatten`.
using SchemaDocument = rapidjson::GenericSchemaDocument<Value, Heap>;
using CompiledSchema = SchemaDocument::SchemaType;

/// Names the class that finds the schema compiled from an element of the flattened schema.
struct SchemaFinder;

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

/// The compiled schemas that a value may meet in more than one way.
using SharedSchemas = std::unordered_set<const CompiledSchema*>;

/// One validation, which its validators reach through their allocator.
///
/// RapidJSON checks a value against each schema of "allOf", "anyOf", "oneOf", "not", "dependencies" and
/// "patternProperties" with a validator of its own. Schemas that name one definition in several places would have it
/// check one value against one schema as often as there are ways to get there, which can be 2^n for n definitions. A
/// draft-4 verdict depends on the schema and the value alone, so a pair of a shared schema and a value is checked once,
/// and is remembered until the validation ends. Any other schema meets a value once, and is checked as RapidJSON does.
class ValidationRun : public ValidationMemory {
public:
    explicit ValidationRun(const SharedSchemas* shared = nullptr) : shared_(shared) {}

    bool isShared(const CompiledSchema& schema) const { return shared_ && shared_->contains(&schema); }

    /// Tells `handler` of `value` as `Value::Accept` does, and notes the value that each event begins.
    template <class Handler>
    bool deliver(const Value& value, Handler& handler) {
        const Value* outer = std::exchange(current_, &value);
        const bool accepted = deliverParts(value, handler);
        current_ = outer;
        return accepted;
    }

    /// The value whose first event is being delivered.
    const Value& current() const { return *current_; }

    std::optional<bool> verdictOf(const CompiledSchema& schema, const Value& value) const {
        const auto found = verdicts_.find({&schema, &value});
        return found == verdicts_.end() ? std::nullopt : std::optional(found->second);
    }

    void remember(const CompiledSchema& schema, const Value& value, bool verdict) {
        verdicts_.emplace(std::pair(&schema, &value), verdict);
    }

private:
    using Pair = std::pair<const CompiledSchema*, const Value*>;

    struct PairHash {
        size_t operator()(const Pair& pair) const {
            return std::hash<const void*>()(pair.first) * 31 + std::hash<const void*>()(pair.second);
        }
    };

    template <class Handler>
    bool deliverParts(const Value& value, Handler& handler) {
        using rapidjson::SizeType;
        switch (value.GetType()) {
            case rapidjson::kNullType: return handler.Null();
            case rapidjson::kFalseType: return handler.Bool(false);
            case rapidjson::kTrueType: return handler.Bool(true);
            case rapidjson::kStringType:
                return handler.String(PaddedText(textOf(value)).get(), value.GetStringLength(), true);
            case rapidjson::kObjectType:
                if (!handler.StartObject()) return false;
                for (const auto& member : value.GetObject()) {
                    const SizeType length = member.name.GetStringLength();
                    if (!handler.Key(PaddedText(textOf(member.name)).get(), length, true)) return false;
                    if (!deliver(member.value, handler)) return false;
                }
                return handler.EndObject(value.MemberCount());
            case rapidjson::kArrayType:
                if (!handler.StartArray()) return false;
                for (const Value& element : value.GetArray()) {
                    if (!deliver(element, handler)) return false;
                }
                return handler.EndArray(value.Size());
            case rapidjson::kNumberType: break;
        }
        if (value.IsDouble()) return handler.Double(value.GetDouble());
        if (value.IsInt()) return handler.Int(value.GetInt());
        if (value.IsUint()) return handler.Uint(value.GetUint());
        if (value.IsInt64()) return handler.Int64(value.GetInt64());
        return handler.Uint64(value.GetUint64());
    }

    const SharedSchemas* const shared_;
    const Value* current_ = nullptr;
    std::unordered_map<Pair, bool, PairHash> verdicts_;
};

using BaseValidator = rapidjson::GenericSchemaValidator<SchemaDocument, rapidjson::BaseReaderHandler<>, ValidationRun>;

/// The schema of a value that nothing constrains. RapidJSON keeps its own out of reach; this one stands in for it, and
/// its address tells it apart. It is compiled where the schemas are, whose options RapidJSON's constructor needs.
extern const CompiledSchema typelessSchema;

/// What a validator keeps of each level of the value that it is in, from the outermost.
using ValidatorLevel = CompiledSchema::Context;
using ValueHasher = rapidjson::internal::Hasher<Utf8, ValidationRun>;

/// Calls `event` with each hasher and each validator that runs beside the levels from `bottom` to `end`, in RapidJSON's
/// order, but stops at the first level whose schema is the typeless one. Beyond it there are none: that schema gives
/// itself to each of its members and elements, and has no patterns, no `uniqueItems` and no alternatives; only the
/// first typeless level can have a hasher or validators, which the level below gave it. RapidJSON goes through every
/// level, so a schema that recurses through `anyOf`, with a validator nested in the last at each level of a value,
/// cost the cube of its depth.
template <class Event>
void toParallel(ValidatorLevel* bottom, ValidatorLevel* end, const Event& event) {
    const CompiledSchema* typeless = &typelessSchema;
    for (ValidatorLevel* level = bottom; level != end; ++level) {
        if (level->hasher) event(*static_cast<ValueHasher*>(level->hasher));
        if (level->validators) {
            for (rapidjson::SizeType i = 0; i < level->validatorCount; ++i) {
                event(*static_cast<BaseValidator*>(level->validators[i]));
            }
        }
        if (level->patternPropertiesValidators) {
            for (rapidjson::SizeType i = 0; i < level->patternPropertiesValidatorCount; ++i) {
                event(*static_cast<BaseValidator*>(level->patternPropertiesValidators[i]));
            }
        }
        if (level->schema == typeless) return;
    }
}

/// The hashes of an array's elements so far, in sorted runs: one of 2^n hashes for each bit n that is set in their
/// count.
using ElementHashes = rapidjson::GenericValue<Utf8, ValidationRun>;

/// False when `hash` is there already.
inline bool insertHash(ElementHashes& hashes, uint64_t hash, ValidationRun& memory) {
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

}  // namespace qf::json::draft4

namespace rapidjson {

template <>
inline const qf::json::draft4::CompiledSchema* qf::json::draft4::CompiledSchema::GetTypeless() {
    return &qf::json::draft4::typelessSchema;
}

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

/// Not a validator: RapidJSON lets only its validators see the schemas of a schema document, so this specialisation
/// of their template finds the one compiled from an element of the flattened schema.
template <>
class GenericSchemaValidator<qf::json::draft4::SchemaDocument, qf::json::draft4::SchemaFinder, qf::json::Heap> {
public:
    using SchemaDocument = qf::json::draft4::SchemaDocument;

    static const SchemaDocument::SchemaType& schemaAt(const SchemaDocument& schemas, size_t index) {
        using Entry = SchemaDocument::SchemaEntry;
        RAPIDJSON_ASSERT(index < schemas.schemaMap_.GetSize() / sizeof(Entry));
        return *schemas.schemaMap_.Bottom<Entry>()[index].schema;
    }
};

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

// RapidJSON's handlers of the events, each of which tells the validators and hashers beside it through `toParallel`.

#define QF_DRAFT4_VALUE_EVENT(method, parameters, schemaArguments, arguments)                     \
    template <>                                                                                   \
    inline bool qf::json::draft4::BaseValidator::method parameters {                              \
        if (!valid_) return false;                                                                \
        if (!BeginValue() || !CurrentSchema().method schemaArguments) return valid_ = false;      \
        qf::json::draft4::toParallel(schemaStack_.Bottom<Context>(), schemaStack_.End<Context>(), \
                                     [&](auto& handler) { handler.method arguments; });           \
        return valid_ = EndValue() && outputHandler_.method arguments;                            \
    }

QF_DRAFT4_VALUE_EVENT(Null, (), (CurrentContext()), ())
QF_DRAFT4_VALUE_EVENT(Bool, (bool b), (CurrentContext(), b), (b))
QF_DRAFT4_VALUE_EVENT(Int, (int i), (CurrentContext(), i), (i))
QF_DRAFT4_VALUE_EVENT(Uint, (unsigned u), (CurrentContext(), u), (u))
QF_DRAFT4_VALUE_EVENT(Int64, (int64_t i), (CurrentContext(), i), (i))
QF_DRAFT4_VALUE_EVENT(Uint64, (uint64_t u), (CurrentContext(), u), (u))
QF_DRAFT4_VALUE_EVENT(Double, (double d), (CurrentContext(), d), (d))
QF_DRAFT4_VALUE_EVENT(String, (const Ch* text, SizeType length, bool copy), (CurrentContext(), text, length, copy),
                      (text, length, copy))

#undef QF_DRAFT4_VALUE_EVENT

template <>
inline bool qf::json::draft4::BaseValidator::StartObject() {
    if (!valid_) return false;
    if (!BeginValue() || !CurrentSchema().StartObject(CurrentContext())) return valid_ = false;
    qf::json::draft4::toParallel(schemaStack_.Bottom<Context>(), schemaStack_.End<Context>(),
                                 [](auto& handler) { handler.StartObject(); });
    return valid_ = outputHandler_.StartObject();
}

template <>
inline bool qf::json::draft4::BaseValidator::Key(const Ch* text, SizeType length, bool copy) {
    if (!valid_) return false;
    AppendToken(text, length);
    if (!CurrentSchema().Key(CurrentContext(), text, length, copy)) return valid_ = false;
    qf::json::draft4::toParallel(schemaStack_.Bottom<Context>(), schemaStack_.End<Context>(),
                                 [&](auto& handler) { handler.Key(text, length, copy); });
    return valid_ = outputHandler_.Key(text, length, copy);
}

template <>
inline bool qf::json::draft4::BaseValidator::EndObject(SizeType memberCount) {
    if (!valid_) return false;
    qf::json::draft4::toParallel(schemaStack_.Bottom<Context>(), schemaStack_.End<Context>(),
                                 [&](auto& handler) { handler.EndObject(memberCount); });
    if (!CurrentSchema().EndObject(CurrentContext(), memberCount)) return valid_ = false;
    return valid_ = EndValue() && outputHandler_.EndObject(memberCount);
}

template <>
inline bool qf::json::draft4::BaseValidator::StartArray() {
    if (!valid_) return false;
    if (!BeginValue() || !CurrentSchema().StartArray(CurrentContext())) return valid_ = false;
    qf::json::draft4::toParallel(schemaStack_.Bottom<Context>(), schemaStack_.End<Context>(),
                                 [](auto& handler) { handler.StartArray(); });
    return valid_ = outputHandler_.StartArray();
}

template <>
inline bool qf::json::draft4::BaseValidator::EndArray(SizeType elementCount) {
    if (!valid_) return false;
    qf::json::draft4::toParallel(schemaStack_.Bottom<Context>(), schemaStack_.End<Context>(),
                                 [&](auto& handler) { handler.EndArray(elementCount); });
    if (!CurrentSchema().EndArray(CurrentContext(), elementCount)) return valid_ = false;
    return valid_ = EndValue() && outputHandler_.EndArray(elementCount);
}

/// For a shared schema, checks the current value against `root` unless that pair is known, and gives a validator that
/// already has the verdict. For any other, gives a validator that follows the value's events with the others.
template <>
inline internal::ISchemaValidator* qf::json::draft4::BaseValidator::CreateSchemaValidator(const SchemaType& root);

}  // namespace rapidjson

namespace qf::json::draft4 {

/// A validator whose verdict is known before the value's events arrive. It passes them all over.
class SettledValidator final : public BaseValidator {
public:
    SettledValidator(const SchemaDocument& schemas, ValidationRun& run, bool verdict)
        : BaseValidator(schemas, &run, 0, 0), verdict_(verdict) {}

    bool IsValid() const override { return verdict_; }

private:
    const bool verdict_;
};

}  // namespace qf::json::draft4

namespace rapidjson {

template <>
inline internal::ISchemaValidator* qf::json::draft4::BaseValidator::CreateSchemaValidator(const SchemaType& root) {
    using qf::json::draft4::SettledValidator;
    auto& run = GetStateAllocator();
    const bool shared = run.isShared(root);
    const auto& value = run.current();
    std::optional<bool> verdict = shared ? run.verdictOf(root, value) : std::nullopt;
    if (!verdict) {
        // Like every validator, it is freed with the run when an exception leaves it midway.
        auto* validator =
            new (run.Malloc(sizeof(GenericSchemaValidator))) GenericSchemaValidator(*schemaDocument_, root, &run);
        // One for a schema that a value meets in one way only follows the value's events beside the others.
        if (!shared) return validator;
        run.deliver(value, *validator);
        verdict = validator->IsValid();
        DestroySchemaValidator(validator);
        run.remember(root, value, *verdict);
    }
    auto* settled = new (run.Malloc(sizeof(SettledValidator))) SettledValidator(*schemaDocument_, run, *verdict);
    // Whatever arrives now is turned away at once.
    static_cast<GenericSchemaValidator*>(settled)->valid_ = false;
    return settled;
}

}  // namespace rapidjson
