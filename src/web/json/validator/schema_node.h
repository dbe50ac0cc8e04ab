// The compiled form of a schema.

#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "web/json/validator/enum_value.h"
#include "web/json/validator/number.h"
#include "web/json/validator/pattern.h"

namespace qf::json {

/// One bit for each name that "type" may list.
enum QFJsonSchemaTypeFlags : uint8_t {
    kArrayFlag = 1,
    kBooleanFlag = 2,
    kIntegerFlag = 4,
    kNumberFlag = 8,
    kNullFlag = 16,
    kObjectFlag = 32,
    kStringFlag = 64,
};

/// One schema object, with the definitions that it refers to compiled into it. A node owns the nodes inside it, and
/// never changes once it is compiled. One that has just been made accepts everything.
struct QFJsonSchemaNode {
    using Owned = std::unique_ptr<QFJsonSchemaNode>;
    using List = std::vector<Owned>;
    using Map = std::map<std::string, Owned, std::less<>>;

    struct CountLimits {
        uint64_t minimum = 0;
        uint64_t maximum = std::numeric_limits<uint64_t>::max();
    };

    struct Bound {
        std::optional<Number> value;
        bool exclusive = false;
    };

    /// What holds for the members or elements that no other keyword covers.
    struct Additional {
        Owned schema;
        bool disallowed = false;
    };

    struct PatternProperty {
        std::shared_ptr<const Pattern> pattern;
        Owned schema;
    };

    /// `QFJsonSchemaTypeFlags`; none means that the type is not checked.
    uint8_t types = 0;
    std::optional<std::vector<QFJsonEnumValue>> enumValues;
    std::optional<List> allOf;
    std::optional<List> anyOf;
    std::optional<List> oneOf;
    Owned notSchema;

    Map properties;
    std::vector<PatternProperty> patternProperties;
    Additional additionalProperties;
    /// In byte order, each name once.
    std::vector<std::string> required;
    Map dependencies;
    CountLimits propertyCount;

    Owned items;
    std::optional<List> positionalItems;
    Additional additionalItems;
    bool uniqueItems = false;
    CountLimits itemCount;

    std::shared_ptr<const Pattern> pattern;
    CountLimits length;

    Bound minimum;
    Bound maximum;
    std::optional<Number> multipleOf;

    /// Nodes of one schema with the same identity were compiled from the same keywords, with inner nodes of the same
    /// identities, so they ask the same of every value. A reference is compiled as a copy, and this tells the copies.
    /// It is 0 for a node that no other node of its identity can meet with the same value, whose runs are not worth
    /// remembering.
    size_t identity = 0;
};

}  // namespace qf::json
