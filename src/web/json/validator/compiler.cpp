// From a schema's document to its nodes.

#include <algorithm>
#include <map>
#include <memory_resource>
#include <unordered_map>

#include "web/json/document.h"
#include "web/json/validator/validator.h"

namespace qf::json {
namespace {

using Node = QFJsonSchemaNode;

/// A reference is compiled by copying its definition, so a short text can ask for any depth and any size.
constexpr int kDeepestSchema = 2 * kDeepestNesting;
constexpr size_t kMostCopiedBytes = size_t{128} << 20;

constexpr std::string_view kDefinitionPrefix = "#/definitions/";

struct InvalidSchema {};

void require(bool condition) {
    if (!condition) throw InvalidSchema();
}

Value::ConstObject membersOf(const Value& value) {
    require(value.IsObject());
    return value.GetObject();
}

Value::ConstArray elementsOf(const Value& value) {
    require(value.IsArray());
    return value.GetArray();
}

std::string_view stringOf(const Value& value) {
    require(value.IsString());
    return textOf(value);
}

bool booleanOf(const Value& value) {
    require(value.IsBool());
    return value.GetBool();
}

uint64_t countOf(const Value& value) {
    require(value.IsUint64());
    return value.GetUint64();
}

Number numberOf(const Value& value) {
    require(value.IsNumber());
    return Number(value);
}

/// An unknown name has no flag.
uint8_t flagOf(const Value& typeName) {
    static constexpr std::pair<std::string_view, QFJsonSchemaTypeFlags> kTypes[] = {
        {"array", kArrayFlag}, {"boolean", kBooleanFlag}, {"integer", kIntegerFlag}, {"number", kNumberFlag},
        {"null", kNullFlag},   {"object", kObjectFlag},   {"string", kStringFlag},
    };
    for (const auto& [name, flag] : kTypes) {
        if (name == stringOf(typeName)) return flag;
    }
    return 0;
}

uint8_t typesOf(const Value& value) {
    if (value.IsString()) return flagOf(value);
    uint8_t types = 0;
    for (const Value& name : elementsOf(value)) types |= flagOf(name);
    return types;
}

std::vector<std::string> namesOf(const Value& value) {
    std::vector<std::string> names;
    for (const Value& name : elementsOf(value)) names.emplace_back(stringOf(name));
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<QFJsonEnumValue> enumValuesOf(const Value& value) {
    const auto elements = elementsOf(value);
    return std::vector<QFJsonEnumValue>(elements.begin(), elements.end());
}

/// Roughly the memory that compiling `value` takes, apart from what it refers to.
size_t compiledSize(const Value& value) {
    size_t size = value.IsObject() ? sizeof(Node) : sizeof(QFJsonEnumValue);
    if (value.IsString()) {
        size += value.GetStringLength();
    } else if (value.IsArray()) {
        for (const Value& element : value.GetArray()) size += compiledSize(element);
    } else if (value.IsObject()) {
        for (const auto& member : value.GetObject()) size += compiledSize(member.name) + compiledSize(member.value);
    }
    return size;
}

/// What a node was compiled from: for each keyword that shaped it, in order, the keyword's value in the document and
/// the identities of the inner nodes that it made. What a reference leads to is in it, but not the reference itself.
using Signature = std::pmr::vector<uintptr_t>;

enum SignatureEntry : uintptr_t { kKeyword = 1, kInnerNode, kRequiredNames };

/// What all the objects of one schema share while it is compiled.
struct Compilation {
    std::unordered_map<std::string_view, std::shared_ptr<const Pattern>> patterns;
    size_t copiedBytes = 0;

    /// The signatures and their counts are kept apart from the nodes and freed in a few blocks: freed one by one
    /// among the nodes, they left holes in the heap that made every document validated afterwards slower to build.
    std::pmr::monotonic_buffer_resource scratch;
    std::pmr::map<Signature, size_t> identities{&scratch};

    /// Never 0.
    size_t identityOf(Signature signature) {
        const size_t next = identities.size() + 1;
        return identities.try_emplace(std::move(signature), next).first->second;
    }
};

/// Calls `visit` with each node directly inside `node` that checks the same value as `node`.
template <class Visit>
void forEachOnSameValue(Node& node, const Visit& visit) {
    if (node.notSchema) visit(*node.notSchema);
    for (std::optional<Node::List>* list : {&node.allOf, &node.anyOf, &node.oneOf}) {
        if (!*list) continue;
        for (const Node::Owned& inner : **list) visit(*inner);
    }
    for (const auto& [name, inner] : node.dependencies) visit(*inner);
}

using Nodes = std::pmr::vector<Node*>;

/// The nodes that check the members, or the elements, of the values that one group of nodes checks.
template <class Key>
struct PartSchemas {
    explicit PartSchemas(std::pmr::memory_resource* memory) : named(memory), unnamed(memory) {}

    /// Calls `visit` with each group of these nodes that one value may meet: those of one name or index, or all of them
    /// when some of them check whatever member or element they are given.
    template <class Visit>
    void forEachGroup(const Visit& visit) {
        if (unnamed.empty()) {
            for (auto& [key, group] : named) visit(std::move(group));
            return;
        }
        for (auto& [key, group] : named) unnamed.insert(unnamed.end(), group.begin(), group.end());
        visit(std::move(unnamed));
    }

    /// By the name or the index that they check.
    std::pmr::map<Key, Nodes> named;
    Nodes unnamed;
};

/// Takes their identity from the nodes of `sameValue` that no other of the same identity there can meet with the same
/// value.
void keepIdentitiesMetTwiceAmong(const Nodes& sameValue, std::pmr::memory_resource* memory) {
    std::pmr::unordered_map<size_t, size_t> meetings(memory);
    for (const Node* node : sameValue) ++meetings[node->identity];
    for (Node* node : sameValue) {
        if (meetings[node->identity] < 2) node->identity = 0;
    }
}

/// Adds to `groups` the groups of nodes that check the members, and the elements, of the values that `nodes` check.
void addPartGroups(const Nodes& nodes, std::pmr::vector<Nodes>& groups, std::pmr::memory_resource* memory) {
    PartSchemas<std::string_view> members(memory);
    PartSchemas<size_t> elements(memory);
    for (Node* node : nodes) {
        for (const auto& [name, inner] : node->properties) members.named[name].push_back(inner.get());
        for (const auto& [pattern, inner] : node->patternProperties) members.unnamed.push_back(inner.get());
        if (node->additionalProperties.schema) members.unnamed.push_back(node->additionalProperties.schema.get());
        if (node->items) elements.unnamed.push_back(node->items.get());
        if (node->additionalItems.schema) elements.unnamed.push_back(node->additionalItems.schema.get());
        if (!node->positionalItems) continue;
        for (size_t index = 0; index < node->positionalItems->size(); ++index)
            elements.named[index].push_back((*node->positionalItems)[index].get());
    }
    const auto add = [&](Nodes group) { groups.push_back(std::move(group)); };
    members.forEachGroup(add);
    elements.forEachGroup(add);
}

/// Takes their identity from the nodes that no other node of the same identity can meet with the same value: what such
/// a node makes of a value is made once, and is not worth remembering. Only a keyword that checks one value against
/// several schemas ("allOf", "anyOf", "oneOf", "not" and "dependencies") leads one value to two nodes; "properties",
/// "items" and their kin check the members and elements of a value, each of which meets one schema of the node.
void keepIdentitiesMetTwice(Node& root, std::pmr::memory_resource* memory) {
    std::pmr::vector<Nodes> groups(memory);
    groups.emplace_back(1, &root);
    while (!groups.empty()) {
        // The nodes that check the values of one group, and then those inside them that check the same values.
        Nodes nodes = std::move(groups.back());
        groups.pop_back();
        // A node that checks a member or an element is checked within the run of the node around it, never on its own.
        const size_t partSchemas = nodes.size();
        Nodes sameValue(memory);
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (i < partSchemas) nodes[i]->identity = 0;
            forEachOnSameValue(*nodes[i], [&](Node& inner) {
                sameValue.push_back(&inner);
                nodes.push_back(&inner);
            });
        }
        keepIdentitiesMetTwiceAmong(sameValue, memory);
        addPartGroups(nodes, groups, memory);
    }
}

/// Compiles the members of one schema object into a node; throws `InvalidSchema`. The chain of outer compilers is the
/// scope in which references are looked up.
class ObjectCompiler {
public:
    ObjectCompiler(Compilation& compilation, const ObjectCompiler* outer, const Value& object, Node& node,
                   Signature& signature)
        : compilation_(compilation),
          outer_(outer),
          depth_(outer ? outer->depth_ + 1 : 1),
          object_(object),
          node_(node),
          signature_(signature) {}

    void compile() {
        require(object_.IsObject() && depth_ <= kDeepestSchema);
        if (const Value* definitions = findMember(object_, "definitions"); definitions && definitions->IsObject()) {
            for (const auto& member : definitions->GetObject())
                definitions_.emplace(textOf(member.name), &member.value);
        }
        for (const auto& member : object_.GetObject()) {
            const Rule rule = ruleFor(textOf(member.name));
            if (rule != ignore && rule != followReference)
                signature_.insert(signature_.end(), {kKeyword, addressOf(member.value)});
            rule(*this, node_, member.value);
        }
    }

private:
    using Rule = void (*)(ObjectCompiler&, Node&, const Value&);

    static Rule ruleFor(std::string_view keyword);

    static void ignore(ObjectCompiler&, Node&, const Value&) {}
    static void followReference(ObjectCompiler& in, Node&, const Value& reference) { in.follow(stringOf(reference)); }

    static uintptr_t addressOf(const Value& value) { return reinterpret_cast<uintptr_t>(&value); }

    Node::Owned schemaOf(const Value& value) const {
        auto node = std::make_unique<Node>();
        Signature signature(&compilation_.scratch);
        ObjectCompiler(compilation_, this, value, *node, signature).compile();
        return inner(std::move(node), std::move(signature));
    }

    /// Gives `node` its identity, and notes it in this node's signature.
    Node::Owned inner(Node::Owned node, Signature signature) const {
        node->identity = compilation_.identityOf(std::move(signature));
        signature_.insert(signature_.end(), {kInnerNode, node->identity});
        return node;
    }

    Node::List schemasOf(const Value& value) const {
        Node::List list;
        for (const Value& element : elementsOf(value)) list.push_back(schemaOf(element));
        return list;
    }

    Node::Additional additionalOf(const Value& value) const {
        if (value.IsBool()) return {.disallowed = value.IsFalse()};
        return {.schema = schemaOf(value)};
    }

    std::shared_ptr<const Pattern> patternOf(const Value& value) const {
        auto& pattern = compilation_.patterns[stringOf(value)];
        if (!pattern) pattern = Pattern::compile(textOf(value));
        require(pattern != nullptr);
        return pattern;
    }

    Node::Map propertiesOf(const Value& value) const {
        Node::Map properties;
        for (const auto& member : membersOf(value))
            properties[std::string(textOf(member.name))] = schemaOf(member.value);
        return properties;
    }

    std::vector<Node::PatternProperty> patternPropertiesOf(const Value& value) const {
        std::vector<Node::PatternProperty> list;
        for (const auto& member : membersOf(value)) {
            auto pattern = patternOf(member.name);
            auto schema = schemaOf(member.value);
            list.push_back({std::move(pattern), std::move(schema)});
        }
        return list;
    }

    Node::Map dependenciesOf(const Value& value) const {
        Node::Map dependencies;
        for (const auto& member : membersOf(value)) {
            Node::Owned schema;
            if (member.value.IsArray()) {
                schema = std::make_unique<Node>();
                schema->required = namesOf(member.value);
                schema = inner(std::move(schema),
                               Signature({kRequiredNames, addressOf(member.value)}, &compilation_.scratch));
            } else {
                schema = schemaOf(member.value);
            }
            dependencies[std::string(textOf(member.name))] = std::move(schema);
        }
        return dependencies;
    }

    void setItems(const Value& value) {
        node_.items = value.IsArray() ? nullptr : schemaOf(value);
        node_.positionalItems = value.IsArray() ? std::optional(schemasOf(value)) : std::nullopt;
    }

    /// Compiles a definition into this node, as if its members stood in the reference's place.
    void follow(std::string_view reference) {
        if (!reference.starts_with(kDefinitionPrefix)) return;
        const Value& definition = definitionNamed(reference.substr(kDefinitionPrefix.size()));
        for (const ObjectCompiler* scope = this; scope; scope = scope->outer_) require(&scope->object_ != &definition);
        compilation_.copiedBytes += compiledSize(definition);
        require(compilation_.copiedBytes <= kMostCopiedBytes);
        ObjectCompiler(compilation_, this, definition, node_, signature_).compile();
    }

    const Value& definitionNamed(std::string_view name) const {
        for (const ObjectCompiler* scope = this; scope; scope = scope->outer_) {
            const auto found = scope->definitions_.find(name);
            if (found != scope->definitions_.end()) return *found->second;
        }
        throw InvalidSchema();
    }

    Compilation& compilation_;
    const ObjectCompiler* const outer_;
    const int depth_;
    const Value& object_;
    Node& node_;
    Signature& signature_;
    std::unordered_map<std::string_view, const Value*> definitions_;
};

/// A keyword that comes again replaces what it said before, but for "type", whose names add up.
ObjectCompiler::Rule ObjectCompiler::ruleFor(std::string_view keyword) {
    static constexpr std::pair<std::string_view, Rule> kRules[] = {
        {"type", [](auto&, auto& node, auto& v) { node.types |= typesOf(v); }},
        {"$ref", followReference},
        {"enum", [](auto&, auto& node, auto& v) { node.enumValues = enumValuesOf(v); }},
        {"allOf", [](auto& in, auto& node, auto& v) { node.allOf = in.schemasOf(v); }},
        {"anyOf", [](auto& in, auto& node, auto& v) { node.anyOf = in.schemasOf(v); }},
        {"oneOf", [](auto& in, auto& node, auto& v) { node.oneOf = in.schemasOf(v); }},
        {"not", [](auto& in, auto& node, auto& v) { node.notSchema = in.schemaOf(v); }},

        {"properties", [](auto& in, auto& node, auto& v) { node.properties = in.propertiesOf(v); }},
        {"patternProperties",
         [](auto& in, auto& node, auto& v) { node.patternProperties = in.patternPropertiesOf(v); }},
        {"additionalProperties", [](auto& in, auto& node, auto& v) { node.additionalProperties = in.additionalOf(v); }},
        {"required", [](auto&, auto& node, auto& v) { node.required = namesOf(v); }},
        {"dependencies", [](auto& in, auto& node, auto& v) { node.dependencies = in.dependenciesOf(v); }},
        {"minProperties", [](auto&, auto& node, auto& v) { node.propertyCount.minimum = countOf(v); }},
        {"maxProperties", [](auto&, auto& node, auto& v) { node.propertyCount.maximum = countOf(v); }},

        {"items", [](auto& in, auto&, auto& v) { in.setItems(v); }},
        {"additionalItems", [](auto& in, auto& node, auto& v) { node.additionalItems = in.additionalOf(v); }},
        {"uniqueItems", [](auto&, auto& node, auto& v) { node.uniqueItems = booleanOf(v); }},
        {"minItems", [](auto&, auto& node, auto& v) { node.itemCount.minimum = countOf(v); }},
        {"maxItems", [](auto&, auto& node, auto& v) { node.itemCount.maximum = countOf(v); }},

        {"pattern", [](auto& in, auto& node, auto& v) { node.pattern = in.patternOf(v); }},
        {"minLength", [](auto&, auto& node, auto& v) { node.length.minimum = countOf(v); }},
        {"maxLength", [](auto&, auto& node, auto& v) { node.length.maximum = countOf(v); }},

        {"minimum", [](auto&, auto& node, auto& v) { node.minimum.value = numberOf(v); }},
        {"maximum", [](auto&, auto& node, auto& v) { node.maximum.value = numberOf(v); }},
        {"exclusiveMinimum", [](auto&, auto& node, auto& v) { node.minimum.exclusive = booleanOf(v); }},
        {"exclusiveMaximum", [](auto&, auto& node, auto& v) { node.maximum.exclusive = booleanOf(v); }},
        {"multipleOf", [](auto&, auto& node, auto& v) { node.multipleOf = numberOf(v); }},

        {"$schema", ignore},
        {"title", ignore},
        {"description", ignore},
        {"definitions", ignore},
    };
    for (const auto& [name, rule] : kRules) {
        if (name == keyword) return rule;
    }
    throw InvalidSchema();
}

}  // namespace

std::unique_ptr<Value> parseDocument(std::string_view text) {
    auto document = std::make_unique<Value>();
    if (parse(text, ByteOrderMark::refuse, *document).IsError()) return nullptr;
    return document;
}

std::unique_ptr<QFJsonSchemaNode> compileSchema(const Value* document) {
    auto root = std::make_unique<Node>();
    if (!document) return root;
    try {
        Compilation compilation;
        Signature signature(&compilation.scratch);
        ObjectCompiler(compilation, nullptr, *document, *root, signature).compile();
        root->identity = compilation.identityOf(std::move(signature));
        keepIdentitiesMetTwice(*root, &compilation.scratch);
        return root;
    } catch (const InvalidSchema&) {
        return nullptr;
    }
}

}  // namespace qf::json
