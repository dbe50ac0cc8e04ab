/*
 * Adds nodes to the property tree for the RDF reader and enforces the tree's rules while doing so:
 * where a name may stand, which names may repeat, and under which schema a property belongs. What
 * breaks a rule is reported as recoverable and left out. Structs that hold an rdf:value are first
 * built like others and then turned into a qualified value by unwrapQualifiedValue.
 */
#include "xmp/core/rdf/tree_builder.h"

#include "base/ascii.h"
#include "xmp/core/aliases.h"
#include "xmp/core/languages.h"
#include "xmp/core/lookup.h"

namespace qf::xmp {

namespace {

constexpr std::string_view kListItemName = "rdf:li";

/// rdf:_1, rdf:_2 and so on. The number is ignored: items stay in the order of the document.
bool isNumberedItemName(std::string_view name) {
    constexpr std::string_view kStart = "rdf:_";
    // all_of is true for an empty range, so without the size test a bare "rdf:_" would pass.
    return name.starts_with(kStart) && name.size() > kStart.size() &&
           std::all_of(name.begin() + kStart.size(), name.end(), ascii::isDigit);
}

}  // namespace

// Null means that the name was refused, and the report has been made.
XMP_Node* TreeBuilder::addChild(XMP_Node& parent, const XMLName& name, std::string_view value) {
    if (!hasNamespace(name)) return nullptr;
    // The root holds schema nodes, not properties, so a top-level property goes under the schema
    // of its namespace.
    XMP_Node& owner = isRoot(parent) ? schemaFor(name.nsURI) : parent;
    if (!admits(owner, name.qualName)) return nullptr;

    // Items lose their element name: rdf:li and rdf:_3 both become the common item name.
    XMP_Node& child = owner.children.append(makeNode(owner.isArray() ? kArrayItemName : name.qualName, value));
    // Tells the reader to call unwrapQualifiedValue when the fields are complete.
    if (child.name == kRDFValueName) owner.options |= kXMP_PropHasRDFValue;
    if (isRoot(parent) && findAlias(child.name)) {
        child.options |= kXMP_PropIsAlias;
        tree_.options |= kXMP_PropHasAliases;
    }
    return &child;
}

void TreeBuilder::addQualifier(XMP_Node& parent, const XMLAttribute& attribute) {
    if (hasNamespace(attribute)) parent.addQualifier(makeNode(attribute.qualName, attribute.value));
}

void TreeBuilder::unwrapQualifiedValue(XMP_Node& node) {
    // Of several rdf:value fields the last one counts; it is brought to the front.
    std::vector<OwnedNode> fields = node.children.takeAll();
    const auto isValue = [](const OwnedNode& field) { return field->name == kRDFValueName; };
    // The partition brings the values to the front in their order, and the reversal puts the last
    // one first: a, v1, b, v2 becomes v1, v2, a, b and then v2, v1, a, b. At least one rdf:value
    // must exist, or the front would be some other field.
    std::reverse(fields.begin(), std::stable_partition(fields.begin(), fields.end(), isValue));
    XMP_Node& valueNode = *fields.front();

    // Comes before the loop, so that fields are checked against the qualifiers of both nodes.
    takeOverQualifiers(node, valueNode);
    for (OwnedNode& field : std::span(fields).subspan(1)) {
        if (node.qualifiers.find(field->name)) {
            badXMP("Duplicate qualifier");
        } else if (field->name == kLangName) {
            field->value = NormalizeLangValue(field->value);  // as it is when written as an attribute
            node.insertQualifier(0, std::move(field));
        } else {
            node.insertQualifier(node.qualifiers.size(), std::move(field));
        }
    }
    // The value may itself be an array or a struct. Its form replaces the struct form of the
    // wrapper, whose other flags remain.
    node.options = (node.options & ~(kXMP_PropValueIsStruct | kXMP_PropHasRDFValue)) | valueNode.options;
    node.value = std::move(valueNode.value);
    node.children.appendAll(valueNode.children);
}

/// The value's qualifiers come after the node's own, and win over those of the same name.
void TreeBuilder::takeOverQualifiers(XMP_Node& node, XMP_Node& valueNode) {
    std::vector<OwnedNode> own = node.qualifiers.takeAll();
    node.qualifiers.appendAll(valueNode.qualifiers);
    // An xml:lang from the value keeps the first place. Own qualifiers p, q and the value's
    // xml:lang, r end up as xml:lang, p, q, r.
    size_t position = node.language() ? 1 : 0;
    for (OwnedNode& qualifier : own) {
        if (!node.qualifiers.find(qualifier->name)) {
            node.qualifiers.insert(position++, std::move(qualifier));
        } else {
            badXMP(qualifier->name == kLangName ? "Duplicate xml:lang for rdf:value element"
                                                : "Duplicate qualifier node");
        }
    }
}

void TreeBuilder::report(ErrorId id, const char* message) {
    notifier_.NotifyClient(Severity::recoverable, {id, message});
}

bool TreeBuilder::hasNamespace(const XMLName& name) {
    if (name.nsURI.empty()) badRDF("XML namespace required for all elements and attributes");
    return !name.nsURI.empty();
}

XMP_Node& TreeBuilder::schemaFor(std::string_view uri) {
    // Remembers the last schema, which spares a search while properties of one namespace follow
    // each other.
    if (!lastSchema_ || lastSchema_->name != uri) lastSchema_ = &findOrCreateSchemaNode(tree_, uri);
    return *lastSchema_;
}

bool TreeBuilder::admits(const XMP_Node& parent, std::string_view name) {
    if (parent.isArray()) {
        if (name == kListItemName || isNumberedItemName(name)) return true;
        badRDF("Array items cannot have arbitrary child names");
    } else if (name == kListItemName) {
        badRDF("Misplaced rdf:li element");
    } else if (name == kRDFValueName) {
        // Repeated rdf:value fields are let through here, as unwrapQualifiedValue chooses among
        // them.
        if (parent.isStruct()) return true;
        badRDF("Misplaced rdf:value element");
    } else {
        // Of several children with the same name, the first one stays.
        if (!parent.children.find(name)) return true;
        badXMP("Duplicate property or field node");
    }
    return false;
}

}  // namespace qf::xmp
