// The public test suite of JSON Schema draft 4, through both validators. An exclusion that passes fails the test too.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "platform/file.h"
#include "web/json/draft4/schema.h"
#include "web/json/validator/validator.h"

namespace qf::json {
namespace {

const std::filesystem::path kSuite = "/usr/share/json-schema-test-suite/tests/draft4";

/// From a file, a group ("file: group") or a case ("file: group: case") to the behaviour that rules it out.
using Exclusions = std::map<std::string, std::string>;

constexpr const char* kIntegersHave64Bits = "a number beyond 64 bits is read as a double";
constexpr const char* kUnknownKeyword = "an unknown keyword, such as format, default or id, fails the schema";
constexpr const char* kOnlyDefinitions = "a $ref that does not begin with #/definitions/ is ignored";
constexpr const char* kCountsBytes = "lengths count bytes";
constexpr const char* kOnlyPointers = "a $ref that is no pointer into the same schema is ignored";
constexpr const char* kIgnoresFormat = "format is ignored";

/// Nothing when the schema is refused.
using Verdict = std::function<std::optional<bool>(const Value& schema, const Value& data)>;

std::string inside(const std::string& outer, const Value& described) {
    return outer + ": " + described["description"].GetString();
}

void runSuite(const Verdict& verdict, const Exclusions& exclusions) {
    Exclusions unused = exclusions;
    const auto excuse = [&](std::initializer_list<std::string> names) {
        for (const std::string& name : names) {
            unused.erase(name);
            if (exclusions.contains(name)) return true;
        }
        return false;
    };

    int passed = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSuite)) {
        if (!entry.is_regular_file()) continue;
        const std::string file = entry.path().stem();
        const auto groups = parseDocument(platform::readFile(entry.path().string()).valueOr({}));
        ASSERT_TRUE(groups) << file;
        for (const Value& group : groups->GetArray()) {
            for (const Value& test : group["tests"].GetArray()) {
                const std::string name = inside(inside(file, group), test);
                if (verdict(group["schema"], test["data"]) == test["valid"].GetBool()) {
                    ++passed;
                } else if (!excuse({name, inside(file, group), file})) {
                    ADD_FAILURE() << name;
                }
            }
        }
    }
    EXPECT_GT(passed, 200);
    EXPECT_EQ(unused, Exclusions());
}

TEST(Draft4Suite, ThroughTheLibrarysOwnValidator) {
    const auto verdict = [](const Value& source, const Value& data) -> std::optional<bool> {
        const auto schema = compileSchema(&source);
        return schema ? std::optional(isValid(validate(schema.get(), &data))) : std::nullopt;
    };
    const Exclusions exclusions = {
        {"bignum: integer", kIntegersHave64Bits},
        {"default", kUnknownKeyword},
        {"definitions: invalid definition", kOnlyDefinitions},
        {"ecmascript-regex", kUnknownKeyword},
        {"format", kUnknownKeyword},
        {"maxLength: maxLength validation: two supplementary Unicode code points is long enough", kCountsBytes},
        {"minLength: minLength validation: one supplementary Unicode code point is not long enough", kCountsBytes},
        {"patternProperties: multiple simultaneous patternProperties are validated: an invalid due to the other is "
         "invalid",
         "only the first matching pattern applies"},
        {"properties: properties, patternProperties, additionalProperties interaction: patternProperty invalidates "
         "property",
         "no pattern applies to a named property"},
        {"ref: root pointer ref: recursive mismatch", kOnlyDefinitions},
        {"ref: relative pointer ref to object: mismatch", kOnlyDefinitions},
        {"ref: relative pointer ref to array: mismatch array", kOnlyDefinitions},
        {"ref: remote ref, containing refs itself: remote ref invalid", kOnlyDefinitions},
        {"ref: escaped pointer ref", kUnknownKeyword},
        {"ref: Recursive references between schemas", kUnknownKeyword},
        {"ref: ref overrides any sibling keywords: ref valid, maxItems ignored", "keywords beside $ref apply"},
        {"refRemote", kOnlyDefinitions},
    };
    runSuite(verdict, exclusions);
}

TEST(Draft4Suite, ThroughRapidJsonsValidator) {
    const auto verdict = [](const Value& source, const Value& data) { return !draft4::Schema(source).check(data); };
    const Exclusions exclusions = {
        {"bignum: integer", kIntegersHave64Bits},
        {"definitions: invalid definition", kOnlyPointers},
        {"ecmascript-regex", kIgnoresFormat},
        {"format", kIgnoresFormat},
        {"ref: remote ref, containing refs itself: remote ref invalid", kOnlyPointers},
        {"ref: Recursive references between schemas: invalid tree", kOnlyPointers},
        {"refRemote", kOnlyPointers},
    };
    runSuite(verdict, exclusions);
}

}  // namespace
}  // namespace qf::json
