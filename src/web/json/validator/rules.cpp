// What each keyword asks of a value. The order of the checks is the order of the errors, which callers see.

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>
#include <variant>

#include "web/json/validator/error_list.h"
#include "web/json/validator/unique_items.h"
#include "web/json/validator/validator.h"

namespace qf::json {
namespace {

using Node = QFJsonSchemaNode;

/// A place in the document: a chain on the call stack, spelt out only when an error needs it.
struct Place {
    Place member(std::string_view name) const { return {this, name}; }
    Place element(size_t index) const { return {this, index}; }

    std::string path() const {
        if (!parent) return {};
        std::string text = parent->path();
        if (!text.empty()) text += '.';
        if (const auto* index = std::get_if<size_t>(&step)) return text += std::to_string(*index);
        return text += std::get<std::string_view>(step);
    }

    const Place* parent = nullptr;
    std::variant<std::string_view, size_t> step;
};

/// Only a number written without fraction and exponent, and within 64 signed bits, is an integer.
uint8_t typesOf(const Value& value) {
    if (value.IsObject()) return kObjectFlag;
    if (value.IsArray()) return kArrayFlag;
    if (value.IsString()) return kStringFlag;
    if (value.IsNumber()) return value.IsInt64() ? kIntegerFlag | kNumberFlag : kNumberFlag;
    return value.IsBool() ? kBooleanFlag : kNullFlag;
}

const Node* find(const Node::Map& schemas, std::string_view name) {
    const auto found = schemas.find(name);
    return found == schemas.end() ? nullptr : found->second.get();
}

/// A trial only finds out whether the value passes, as "anyOf" and its kin need.
enum class Purpose { report, trial };

/// Everything that a run depends on. A value stands at one place in its document.
struct Run {
    size_t identity;
    const Value* value;
    Purpose purpose;
    std::string_view dependency;

    bool operator==(const Run&) const = default;
};

struct RunHash {
    size_t operator()(const Run& run) const {
        size_t hash = std::hash<const Value*>()(run.value);
        for (const size_t part : {run.identity, size_t(run.purpose), std::hash<std::string_view>()(run.dependency)})
            hash = hash * 31 + part;
        return hash;
    }
};

/// What all the runs of one validation share. A schema can reach one definition in as many ways as two to the number
/// of its definitions, and each way is a copy; so each run of a copy is made once, and its verdict reused for the
/// other ways, whose errors the list holds already. A node that is no copy meets each value once.
struct Shared {
    ErrorList errors;
    std::unordered_map<Run, bool, RunHash> verdicts;
};

/// Whether each dependency that an object met passed. It is made at the first dependency: most objects meet none.
using DependencyRuns = std::optional<std::unordered_map<const Node*, bool>>;

/// One pass over a value and its parts.
class Validation {
public:
    /// `dependency` names the member whose entry in "dependencies" is being checked.
    Validation(Shared& shared, Purpose purpose, std::string_view dependency = {})
        : shared_(shared), errors_(shared.errors), purpose_(purpose), dependency_(dependency) {}

    bool run(const Node& node, const Value& value, const Place& place) {
        if (node.identity != 0) [[unlikely]] {
            return runCopy(node, value, place);
        }
        check(node, value, place);
        return passed_;
    }

private:
    /// Runs a node that shares its identity with others, or gives what such a run came to.
    bool runCopy(const Node& node, const Value& value, const Place& place) {
        const Run run{node.identity, &value, purpose_, dependency_};
        if (const auto known = shared_.verdicts.find(run); known != shared_.verdicts.end()) return known->second;
        check(node, value, place);
        shared_.verdicts.emplace(run, passed_);
        return passed_;
    }

    void check(const Node& node, const Value& value, const Place& place) {
        if (node.types != 0 && (node.types & typesOf(value)) == 0) fail(place, "incorrect type");
        if (purpose_ == Purpose::trial && !passed_) return;

        if (value.IsObject()) checkObject(node, value, place);
        if (value.IsArray()) checkArray(node, value, place);
        if (value.IsString()) checkString(node, textOf(value), place);
        if (value.IsNumber()) checkNumber(node, Number(value), place);
        if (node.enumValues) checkEnum(*node.enumValues, value, place);
        checkCombinations(node, value, place);
    }

    void checkObject(const Node& node, const Value& object, const Place& place) {
        // A name that comes again meets its dependency again, over the same object: the first verdict serves again.
        DependencyRuns dependencyRuns;
        for (const auto& member : object.GetObject()) {
            const std::string_view name = textOf(member.name);
            const Place inside = place.member(name);
            const Node* dependency = find(node.dependencies, name);
            if (dependency && !checkDependency(*dependency, name, object, place, dependencyRuns)) {
                fail(inside, "failed dependency validation");
            }
            if (const Node* schema = schemaOfMember(node, name, inside)) {
                check(*schema, member.value, inside);
            } else {
                checkAdditional(node.additionalProperties, member.value, inside, "additional properties disallowed");
            }
        }
        if (!node.required.empty()) checkRequired(node.required, object, place);
        if (object.MemberCount() < node.propertyCount.minimum) fail(place, "minimum number of properties not met");
        if (object.MemberCount() > node.propertyCount.maximum) fail(place, "maximum number of properties exceeded");
    }

    bool checkDependency(const Node& dependency, std::string_view name, const Value& object, const Place& place,
                         DependencyRuns& runs) {
        if (!runs) runs.emplace();
        if (const auto known = runs->find(&dependency); known != runs->end()) return known->second;
        const bool passed = Validation(shared_, purpose_, name).run(dependency, object, place);
        runs->emplace(&dependency, passed);
        return passed;
    }

    /// One schema at most applies: that of the name, or else that of the first pattern found in the name.
    const Node* schemaOfMember(const Node& node, std::string_view name, const Place& place) {
        if (const Node* named = find(node.properties, name)) return named;
        for (const auto& [pattern, schema] : node.patternProperties) {
            if (search(*pattern, name, place) == Pattern::Match::found) return schema.get();
        }
        return nullptr;
    }

    void checkRequired(const std::vector<std::string>& names, const Value& object, const Place& place) {
        std::vector<bool> present(names.size());
        for (const auto& member : object.GetObject()) {
            const auto name = std::lower_bound(names.begin(), names.end(), textOf(member.name));
            if (name != names.end() && *name == textOf(member.name)) present[name - names.begin()] = true;
        }
        for (size_t i = 0; i < names.size(); ++i) {
            if (!present[i]) fail(place.member(names[i]), "required property missing");
        }
    }

    void checkArray(const Node& node, const Value& array, const Place& place) {
        const size_t repeated = node.uniqueItems ? firstRepeatedElement(array).value_or(array.Size()) : array.Size();
        for (rapidjson::SizeType index = 0; index < array.Size(); ++index) {
            const Place inside = place.element(index);
            if (node.items) {
                check(*node.items, array[index], inside);
            } else if (node.positionalItems && index < node.positionalItems->size()) {
                check(*(*node.positionalItems)[index], array[index], inside);
            } else if (node.positionalItems) {
                checkAdditional(node.additionalItems, array[index], inside, "additional items disallowed");
            }
            if (index == repeated) fail(inside, "failed uniqueItems validation");
        }
        if (array.Size() < node.itemCount.minimum) fail(place, "minimum number of items not met");
        if (array.Size() > node.itemCount.maximum) fail(place, "maximum number of items exceeded");
    }

    void checkAdditional(const Node::Additional& rule, const Value& value, const Place& place, const char* refusal) {
        if (rule.disallowed) fail(place, refusal);
        if (rule.schema) check(*rule.schema, value, place);
    }

    void checkString(const Node& node, std::string_view text, const Place& place) {
        if (node.pattern && search(*node.pattern, text, place) == Pattern::Match::notFound) fail(place, kNoMatch);
        if (text.size() < node.length.minimum) fail(place, "shorter than minLength");
        if (text.size() > node.length.maximum) fail(place, "longer than maxLength");
    }

    /// A search that gives up is recorded even in a trial: under "not", a mere mismatch would let the value pass.
    Pattern::Match search(const Pattern& pattern, std::string_view text, const Place& place) {
        const Pattern::Match match = pattern.search(text);
        if (match == Pattern::Match::tooCostly) {
            passed_ = false;
            record(place, kNoMatch);
        }
        return match;
    }

    void checkNumber(const Node& node, const Number& number, const Place& place) {
        if (const auto& [minimum, exclusive] = node.minimum; minimum) {
            if (exclusive && number <= *minimum) fail(place, "less than or equal to minimum");
            if (!exclusive && number < *minimum) fail(place, "less than minimum");
        }
        if (const auto& [maximum, exclusive] = node.maximum; maximum) {
            if (exclusive && number >= *maximum) fail(place, "greater than or equal to maximum");
            if (!exclusive && number > *maximum) fail(place, "greater than maximum");
        }
        if (node.multipleOf && !number.isMultipleOf(*node.multipleOf)) fail(place, "failed multipleOf validation");
    }

    void checkEnum(const std::vector<QFJsonEnumValue>& choices, const Value& value, const Place& place) {
        const auto matches = [&](const QFJsonEnumValue& choice) { return choice.matches(value); };
        if (std::none_of(choices.begin(), choices.end(), matches)) fail(place, "no enum value matched");
    }

    void checkCombinations(const Node& node, const Value& value, const Place& place) {
        const auto passes = [&](const Node::Owned& schema) {
            return Validation(shared_, Purpose::trial, dependency_).run(*schema, value, place);
        };
        if (node.allOf && !std::all_of(node.allOf->begin(), node.allOf->end(), passes)) {
            fail(place, "failed allOf validation");
        }
        if (node.anyOf && std::none_of(node.anyOf->begin(), node.anyOf->end(), passes)) {
            fail(place, "failed anyOf validation");
        }
        if (node.oneOf) {
            const auto end = node.oneOf->end();
            const auto first = std::find_if(node.oneOf->begin(), end, passes);
            if (first == end || std::any_of(first + 1, end, passes)) fail(place, "failed oneOf validation");
        }
        if (node.notSchema && passes(node.notSchema)) fail(place, "failed not validation");
    }

    void fail(const Place& place, const char* message) {
        passed_ = false;
        if (purpose_ == Purpose::report) record(place, message);
    }

    void record(const Place& place, const char* message) {
        std::string path = place.path();
        std::string description = path + ": " + message;
        if (!dependency_.empty()) description.append(" due to dependency from ").append(dependency_);
        errors_.add(std::move(path), std::move(description));
    }

    static constexpr const char* kNoMatch = "does not match pattern";

    Shared& shared_;
    ErrorList& errors_;
    const Purpose purpose_;
    const std::string_view dependency_;
    bool passed_ = true;
};

}  // namespace

std::optional<QFJsonValidationResult> validate(const QFJsonSchemaNode* schema, const Value* document) {
    if (!schema || !document) return std::nullopt;
    Shared shared;
    Validation(shared, Purpose::report).run(*schema, *document, Place());
    return QFJsonValidationResult(std::move(shared.errors).take());
}

}  // namespace qf::json
