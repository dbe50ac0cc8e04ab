// Schemas that reach one definition in several ways, through both validators: each way still counts on its own in
// "oneOf", and an error that several ways find is listed once, where the first of them found it.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "web/json/draft4/schema.h"
#include "web/json/validator/validator.h"

namespace qf::json {
namespace {

/// Definitions d0 to d(levels - 1), each but the first of which names the one before twice, with `first` as d0. Under
/// "patternProperties", the pattern finds a member that "properties" names too.
std::string doubling(int levels, const std::string& keyword, const std::string& first) {
    std::string definitions = R"("d0":)" + first;
    for (int i = 1; i < levels; ++i) {
        const std::string before = R"({"$ref":"#/definitions/d)" + std::to_string(i - 1) + "\"}";
        std::string twice = "[" + before + "," + before + "]";
        if (keyword == "dependencies") twice = R"({"a":)" + before + R"(,"b":)" + before + "}";
        if (keyword == "patternProperties") twice = R"({"^a":)" + before + R"(},"properties":{"a":)" + before + "}";
        definitions += R"(,"d)" + std::to_string(i) + R"(":{")" + keyword + "\":" + twice + "}";
    }
    return R"({"definitions":{)" + definitions + "}";
}

/// `leaf` as the member "a" of an object, within `levels - 1` more such objects.
std::string nestedMembers(int levels, const std::string& leaf) {
    std::string value = leaf;
    for (int i = 0; i < levels; ++i) value = R"({"a":)" + value + "}";
    return value;
}

/// A dependency on "a" within one on "a", `levels` deep, that an object with "a" passes.
std::string nestedDependencies(int levels) {
    std::string schema = R"({"required":["a"]})";
    for (int i = 0; i < levels; ++i) schema = R"({"dependencies":{"a":)" + schema + "}}";
    return schema;
}

std::string top(int levels) {
    return R"({"$ref":"#/definitions/d)" + std::to_string(levels - 1) + "\"}";
}

/// Objects nested `levels` deep, each with five members besides "next", which holds the next one: `leaf` in the last.
std::string tree(int levels, const std::string& leaf) {
    std::string value = leaf;
    for (int i = 0; i < levels; ++i)
        value = R"({"m1":null,"m2":null,"m3":null,"m4":null,"m5":null,"next":)" + value + "}";
    return value;
}

/// An alternative of `keyword` that refers to the root for each member of an object.
std::string backToRoot(const std::string& keyword) {
    return R"({")" + keyword + R"(":[{"type":"null"},{"type":"object","additionalProperties":{"$ref":"#"}}]})";
}

using Errors = std::vector<std::string>;

/// Two alternatives lead back to the root: one for each member, the other for those that a pattern finds.
const std::string kTwoWaysBack = R"({"oneOf":[{"maxProperties":5,"additionalProperties":{"$ref":"#"}},)"
                                 R"({"type":"object","patternProperties":{"^n":{"$ref":"#"}}},{"type":"null"}]})";

struct Case {
    std::string schema;
    std::string data;
    /// The own validator's descriptions, which begin with the path; nothing when it refuses the schema.
    std::optional<Errors> errors;
    /// RapidJSON's keyword and pointer; empty when the data is valid.
    std::string violation;
};

const std::string kNumber = R"({"definitions":{"n":{"type":"number"},"s":{"type":"string"}},)";
const std::string kN = R"({"$ref":"#/definitions/n"})";
const std::string kS = R"({"$ref":"#/definitions/s"})";

/// Definition D refers to x, which the second way to D defines again, in its own scope.
const std::string kScoped = R"({"definitions":{"x":{"type":"number"},"D":{"allOf":[{"$ref":"#/definitions/x"}]}},)";
const std::string kD = R"({"$ref":"#/definitions/D"})";
const std::string kDInString = R"({"definitions":{"x":{"type":"string"}},"$ref":"#/definitions/D"})";

const Case kCases[] = {
    {kNumber + R"("allOf":[)" + kN + "," + kN + "]}", "1", Errors{}, ""},
    {kNumber + R"("allOf":[)" + kN + "," + kN + "]}", R"("x")", Errors{": failed allOf validation"}, "allOf "},
    {kNumber + R"("oneOf":[)" + kN + "," + kN + "]}", "1", Errors{": failed oneOf validation"}, "oneOf "},
    {kNumber + R"("oneOf":[)" + kN + "," + kS + "]}", "1", Errors{}, ""},
    {kNumber + R"("anyOf":[)" + kS + "," + kN + R"(],"not":)" + kN + "}", "2", Errors{": failed not validation"},
     "not "},
    {kNumber + R"("items":)" + kN + R"(,"additionalProperties":)" + kN + R"(,"properties":{"a":{"items":)" + kN + "}}}",
     R"({"a":[1,"x"],"b":"y","c":[2]})", Errors{"a.1: incorrect type", "b: incorrect type", "c: incorrect type"},
     "type /a/1"},
    // A schema that one way leads to, checked beside the value's events, meets shared ones within its parts.
    {kNumber + R"("anyOf":[{"items":{"anyOf":[)" + kS + "," + kN + R"(]}},{"type":"null"}],"not":)" + kN + "}",
     R"([1,"x",null])", Errors{": failed anyOf validation"}, "anyOf "},
    {kNumber + R"("anyOf":[{"items":{"anyOf":[)" + kS + "," + kN + R"(]}},{"type":"null"}],"not":)" + kN + "}",
     R"([1,"x"])", Errors{}, ""},
    // Each dependency is reported with its own name, though both lead to the same definition.
    {R"({"definitions":{"r":{"required":["c"]}},"dependencies":{"a":{"$ref":"#/definitions/r"},)"
     R"("b":{"$ref":"#/definitions/r"}}})",
     R"({"a":1,"b":2})",
     Errors{"c: required property missing due to dependency from a", "a: failed dependency validation",
            "c: required property missing due to dependency from b", "b: failed dependency validation"},
     "dependencies "},
    {R"({"definitions":{"o":{"dependencies":{"a":{"$ref":"#/definitions/q"}}},"q":{"required":["b"]}},)"
     R"("items":{"$ref":"#/definitions/o"}})",
     R"([{"a":1},{"a":1,"b":2},{"a":1}])",
     Errors{"0.b: required property missing due to dependency from a", "0.a: failed dependency validation",
            "2.b: required property missing due to dependency from a", "2.a: failed dependency validation"},
     "dependencies /0"},
    {doubling(3, "dependencies", R"({"required":["c"]})") + R"(,"$ref":"#/definitions/d2"})", R"({"a":1,"b":1})",
     Errors{"c: required property missing due to dependency from a",
            "a: failed dependency validation due to dependency from a",
            "c: required property missing due to dependency from b",
            "b: failed dependency validation due to dependency from a", "a: failed dependency validation",
            "a: failed dependency validation due to dependency from b",
            "b: failed dependency validation due to dependency from b", "b: failed dependency validation"},
     "dependencies "},
    {doubling(12, "allOf", R"({"type":"number"})") + R"(,"items":)" + top(12) + "}", R"([1,"x",2])",
     Errors{"1: failed allOf validation"}, "allOf /1"},
    {doubling(12, "anyOf", R"({"type":"number"})") + R"(,"patternProperties":{"^a":)" + top(12) + "}}",
     R"({"a1":1,"b":"x","a2":"y"})", Errors{"a2: failed anyOf validation"}, "patternProperties /a2"},
    // A name that comes again in an object meets its dependency again, 8^12 times at the deepest here.
    {nestedDependencies(12), R"({"a":1,"a":2,"a":3,"a":4,"a":5,"a":6,"a":7,"a":8})", Errors{}, ""},
    // Copies of one definition whose inner references find different definitions ask different things.
    {kScoped + R"("allOf":[)" + kD + "," + kDInString + "]}", "1", Errors{": failed allOf validation"}, ""},
    {kScoped + R"("anyOf":[)" + kDInString + "," + kD + "]}", "1", Errors{}, ""},
    // A dependency's own errors count, but not those of a trial of the same definition within it.
    {R"({"definitions":{"r":{"required":["c"]}},"dependencies":{"a":{"dependencies":{"a":{"$ref":"#/definitions/r"}},)"
     R"("allOf":[{"$ref":"#/definitions/r"}]}}})",
     R"({"a":1})",
     Errors{"c: required property missing due to dependency from a",
            "a: failed dependency validation due to dependency from a",
            ": failed allOf validation due to dependency from a", "a: failed dependency validation"},
     "dependencies "},
    // 2^29 ways to d0, too many to follow one by one. The own validator's copies would take gigabytes.
    {doubling(30, "oneOf", R"({"type":"number"})") + R"(,"not":)" + top(30) + "}", "1", std::nullopt, ""},
    // Each level's member meets the next level twice, through its name and through a pattern.
    {doubling(30, "patternProperties", R"({"type":"number"})") + R"(,"$ref":"#/definitions/d29"})",
     nestedMembers(29, R"("x")"), std::nullopt, "patternProperties /a"},
    // Alternatives that lead back to themselves through members, met once at each level of a deep value. The own
    // validator takes "#" for a schema that accepts anything.
    {backToRoot("anyOf"), tree(100, "{}"), Errors{}, ""},
    {backToRoot("oneOf"), tree(100, "null"), Errors{}, ""},
    {backToRoot("anyOf"), tree(100, "1"), Errors{}, "anyOf "},
    {R"({"definitions":{"n":{"oneOf":[{"type":"null"},{"type":"object","additionalProperties":{"$ref":"#/definitions/n"}}]}},)"
     R"("properties":{"next":{"$ref":"#/definitions/n"}}})",
     tree(2, tree(100, R"("x")")), std::nullopt, "oneOf /next"},
    {kTwoWaysBack, tree(20, R"("x")"), Errors{}, ""},
    {kTwoWaysBack, tree(20, R"({"a":1})"), Errors{}, "oneOf "},
    // Beyond a value that only a pattern finds, or an element of an array without "items", the level of the value
    // itself has validators or a hash beside it, but none of those within it has.
    {R"({"properties":{"b":{}},"patternProperties":{"^a":{"items":{"type":"number"}}}})",
     R"({"b":[1,"x"],"a":[[1],2]})", Errors{"a.0: incorrect type"}, "patternProperties /a"},
    {R"({"uniqueItems":true})", R"([[1,[2]],[1,[3]],{"a":[2]},{"a":[3]}])", Errors{}, ""},
    {R"({"uniqueItems":true})", R"([[1,[2]],[1,[3]],{"a":[2]},{"a":[2]}])", Errors{"2: failed uniqueItems validation"},
     "uniqueItems /3"},
};

TEST(SharedDefinitions, CountEachWayToThem) {
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.schema + " against " + test.data);
        const auto schema = parseDocument(test.schema);
        const auto data = parseDocument(test.data);
        ASSERT_TRUE(schema && data);

        const auto own = compileSchema(schema.get());
        ASSERT_EQ(own != nullptr, test.errors.has_value());
        if (own) {
            auto result = validate(own.get(), data.get());
            std::vector<std::string> errors;
            while (result->nextError()) errors.push_back(result->errorDescription());
            EXPECT_EQ(errors, *test.errors);
        }

        const auto violation = draft4::Schema(*schema).check(*data);
        EXPECT_EQ(violation ? violation->keyword + " " + violation->pointer : "", test.violation);
    }
}

}  // namespace
}  // namespace qf::json
