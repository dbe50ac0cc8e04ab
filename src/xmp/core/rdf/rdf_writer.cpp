/*
 * Turns a property tree into the text of one rdf:RDF element with a single rdf:Description,
 * appending everything to one string. The start tag of the description gets rdf:about and every
 * namespace the tree uses; after that the properties follow, in the compact layout as attributes
 * where possible. Each element is written by recursion: its start tag is left open for attributes
 * until the kind of value and the layout decide how to close it. Text already written is not
 * revised, so the order of calls is the order of the output. Combinations that RDF cannot express
 * end in an error.
 */
#include "xmp/core/rdf/rdf_writer.h"

#include <unordered_set>

#include "xmp/core/languages.h"
#include "xmp/core/lookup.h"
#include "xmp/core/names.h"
#include "xmp/core/namespace_table.h"
#include "xmp/core/standard_namespaces.h"

namespace qf::xmp {

namespace {

constexpr std::string_view kDescription = "rdf:Description";
constexpr std::string_view kAboutName = "rdf:about";
constexpr std::string_view kResourceName = "rdf:resource";
// Goes straight behind a name or an attribute in an open start tag, hence the leading blank.
constexpr std::string_view kParseTypeResource = " rdf:parseType=\"Resource\"";

constexpr int kRDFLevel = 1;
constexpr int kDescriptionLevel = 2;
constexpr int kPropertyLevel = 3;
constexpr int kDeclarationLevel = 4;

// Compact writes simple fields as attributes, full writes them as elements under rdf:parseType,
// and canonical spells out a nested rdf:Description instead of rdf:parseType.
enum class Layout { compact, full, canonical };
enum class Escaping { element, attribute };

// Compact wins if both flags are set.
Layout layoutOf(OptionBits options) {
    if (options & kCompactLayout) return Layout::compact;
    return options & kCanonicalLayout ? Layout::canonical : Layout::full;
}

/// Empty for a character that stands for itself.
std::string_view escapeOf(char c, Escaping escaping) {
    switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        // Attribute values are written between double quotes, so only there would this character
        // end the value.
        case '"': return escaping == Escaping::attribute ? "&quot;" : "";
        // A parser turns a literal tab or newline in an attribute into a blank, and a literal
        // carriage return into a newline even in text. References survive both.
        case '\t': return "&#x9;";
        case '\n': return "&#xA;";
        case '\r': return "&#xD;";
        // Without the cast, the bytes of a multi-byte UTF-8 character would be negative where char
        // is signed, and each would become a blank.
        default: return static_cast<uint8_t>(c) < ' ' ? " " : "";  // XML cannot carry the other controls.
    }
}

/// Qualifiers that RDF allows as attributes of their property's element.
bool isAttributeQualifier(const OwnedNode& qualifier) {
    const std::string_view name = qualifier->name;
    return name == kLangName || name == kResourceName || name == "rdf:ID" || name == "rdf:bagID" ||
           name == "rdf:nodeID";
}

// An attribute holds nothing but text, so composite values, URIs, which need an rdf:resource of
// their own, and qualified values stay elements. attributeFields and childElements both rely on
// this answer; if they disagreed, a field would be written twice or lost.
bool canBeAttribute(const OwnedNode& node) {
    if (node->has(kCompositeMask | kXMP_PropValueIsURI) || !node->qualifiers.empty() || node->isArrayItem()) {
        return false;
    }
    // The element may have an attribute of this name already, and a second would make the packet unreadable.
    return !(node->parent->qualifiers.find(node->name) && isAttributeQualifier(node));
}

size_t countAttributes(const NodeList& nodes) {
    return static_cast<size_t>(std::count_if(nodes.begin(), nodes.end(), canBeAttribute));
}

std::string_view elementNameOf(const XMP_Node& node) {
    return node.isArrayItem() ? std::string_view("rdf:li") : node.name;
}

std::string_view containerOf(const XMP_Node& array) {
    // Tested first, so that an array flagged as both alternate and ordered becomes rdf:Alt.
    if (array.has(kXMP_PropArrayIsAlternate)) return "rdf:Alt";
    return array.has(kXMP_PropArrayIsOrdered) ? "rdf:Seq" : "rdf:Bag";
}

// Only a hint for reserve, which ignores indents and escapes; a wrong guess costs time, not
// correctness. The name counts twice, for start and end tag: a name of 8 bytes with a value of 5
// gives 32 + 16 + 5 = 53.
size_t estimateSize(const XMP_Node& node) {
    constexpr size_t kMarkup = 32;
    size_t size = kMarkup + 2 * node.name.size() + node.value.size();
    for (const OwnedNode& qualifier : node.qualifiers) size += estimateSize(*qualifier);
    for (const OwnedNode& child : node.children) size += estimateSize(*child);
    return size;
}

/// The functions that write the content of an element find its start tag open, and end with the element's last line.
class RDFWriter {
public:
    explicit RDFWriter(const SerializeFormat& format) : format_(format) {}

    // Callable only on a temporary, since it moves the text out and leaves the writer spent.
    std::string write(XMP_Node& tree) && {
        text_.reserve(estimateSize(tree));
        put("<rdf:RDF xmlns:rdf=\"", kRDFNamespace, "\">", format_.newline);
        description(tree, layoutOf(format_.options));
        put(indent(kRDFLevel), "</rdf:RDF>");
        return std::move(text_);
    }

private:
    void description(XMP_Node& tree, Layout layout) {
        // A second rdf:about attribute would make the whole packet unreadable, and no reader takes it as an element.
        if (findProperty(tree, kRDFNamespace, kAboutName)) fail(ErrorId::BadRDF, "Can't write rdf:about as a property");
        put(indent(kDescriptionLevel), "<", kDescription);
        attribute(" ", kAboutName, tree.name);
        // Namespaces are collected from the whole tree now, so that no element further down has to
        // declare one.
        for (const OwnedNode& schema : tree.children) {
            declare(schema->value);
            declareBelow(*schema);
        }

        bool needsElements = false;
        for (const OwnedNode& schema : tree.children) {
            // attributeFields writes as well as answers, so it has to run for each schema. Placed
            // behind the || it would be skipped once needsElements is true, and the attributes of
            // later schemas would be lost.
            const bool isDone = layout == Layout::compact && attributeFields(*schema, kPropertyLevel);
            needsElements = needsElements || !isDone;
        }
        // In the other layouts this happens only for a tree without schemas.
        if (!needsElements) return endLine("/>");
        endLine(">");
        for (const OwnedNode& schema : tree.children) childElements(*schema, kPropertyLevel, layout);
        endTag(kDescriptionLevel, kDescription);
    }

    void declare(std::string_view prefix) {
        // The set holds views into the strings of the tree. It is used only while declarations are
        // written, before any array is reordered.
        if (prefix.empty() || !declared_.insert(prefix).second) return;
        const auto uri = registeredNamespaces().GetURI(prefix);
        XMP_Enforce(uri.has_value(), "xmp/core/rdf/rdf_writer");
        put(format_.newline, indent(kDeclarationLevel));
        // Prefixes carry their colon, which is cut off here: "dc:" is declared as xmlns:dc.
        attribute("xmlns:", prefix.substr(0, prefix.size() - 1), *uri);
    }

    void declareBelow(const XMP_Node& node) {
        // Only fields have names with a prefix that may be new. Array items are written as rdf:li,
        // and the prefix of a schema's properties is declared by the caller.
        if (node.isStruct()) {
            for (const OwnedNode& field : node.children) declare(prefixOf(field->name));
        }
        for (const OwnedNode& child : node.children) declareBelow(*child);
        for (const OwnedNode& qualifier : node.qualifiers) {
            declare(prefixOf(qualifier->name));
            declareBelow(*qualifier);
        }
    }

    /// Writes the children that can be attributes, each on a line, and answers whether that was all of them.
    bool attributeFields(const XMP_Node& parent, int level, std::string_view lead = {}) {
        bool wroteAll = true;
        for (const OwnedNode& field : parent.children) {
            if (canBeAttribute(field)) {
                put(format_.newline, indent(level));
                attribute(lead, field->name, field->value);
            } else {
                wroteAll = false;
            }
        }
        return wroteAll;
    }

    void childElements(const XMP_Node& parent, int level, Layout layout) {
        for (const OwnedNode& child : parent.children) {
            if (layout != Layout::compact || !canBeAttribute(child)) element(*child, level, layout);
        }
    }

    void element(XMP_Node& node, int level, Layout layout) {
        const std::string_view name = elementNameOf(node);
        put(indent(level), "<", name);
        bool isQualified = false;
        // Qualifiers that can be attributes are written at once, while the start tag is open; a
        // single other one is enough to require the rdf:value form.
        for (const OwnedNode& qualifier : node.qualifiers) {
            if (isAttributeQualifier(qualifier)) {
                attribute(" ", qualifier->name, qualifier->value);
            } else {
                isQualified = true;
            }
        }
        // Below such a node the compact layout gives way to the full one.
        if (isQualified) return qualifiedContent(node, name, level, layout == Layout::compact ? Layout::full : layout);
        content(node, name, level, layout);
    }

    /// A value with general qualifiers is written as a struct of rdf:value and those qualifiers.
    void qualifiedContent(XMP_Node& node, std::string_view name, int level, Layout layout) {
        if (node.qualifiers.find(kResourceName)) fail(ErrorId::BadRDF, "Can't mix rdf:resource and general qualifiers");
        const int inner = openResource(level, layout);
        put(indent(inner), "<rdf:value");
        // The same node is written again under another name. Its attribute qualifiers stand on the
        // outer element already and are not repeated. The reader reverses this form in
        // unwrapQualifiedValue.
        content(node, "rdf:value", inner, layout);
        for (const OwnedNode& qualifier : node.qualifiers) {
            if (!isAttributeQualifier(qualifier)) element(*qualifier, inner, layout);
        }
        closeResource(name, level, layout);
    }

    void content(XMP_Node& node, std::string_view name, int level, Layout layout) {
        if (node.isSimple()) return simpleContent(node, name);
        if (node.isArray()) return arrayContent(node, name, level, layout);
        if (layout == Layout::compact) return compactStructContent(node, name, level);
        if (!node.qualifiers.find(kResourceName)) return fieldElements(node, name, level, layout);

        // An element with rdf:resource can have no content, so every field must fit into the start
        // tag.
        if (!attributeFields(node, level + 1, " ")) fail(ErrorId::BadRDF, "Can't mix rdf:resource and complex fields");
        endLine("/>");
    }

    void simpleContent(const XMP_Node& node, std::string_view name) {
        const bool isURI = node.has(kXMP_PropValueIsURI);
        if (isURI && node.qualifiers.find(kResourceName)) {
            fail(ErrorId::BadRDF, "Can't mix rdf:resource qualifier and URI value");
        }
        if (isURI) attribute(" ", kResourceName, node.value);
        // An empty value needs no end tag; the reader takes an element without content for an
        // empty literal.
        if (isURI || node.value.empty()) return endLine("/>");
        put(">");
        escape(node.value, Escaping::element);
        // The end tag follows on the same line, because a newline or an indent before it would
        // become part of the value.
        endLine("</", name, ">");
    }

    void arrayContent(XMP_Node& array, std::string_view name, int level, Layout layout) {
        // Before the first item is written, as this may change their order.
        if (array.has(kXMP_PropArrayIsAltText)) NormalizeLangArray(array);
        endLine(">");
        endLine(indent(level + 1), "<", containerOf(array), array.children.empty() ? "/>" : ">");
        // The container lies one level below the property and the items two: for a property at
        // level 3 they are at 4 and 5.
        childElements(array, level + 2, layout);
        if (!array.children.empty()) endTag(level + 1, containerOf(array));
        endTag(level, name);
    }

    void compactStructContent(const XMP_Node& node, std::string_view name, int level) {
        // Three cases. With no field fit for an attribute, all become elements. If all are fit,
        // they go into the element's own start tag. A mixture, say 2 of 3, needs a nested
        // rdf:Description that carries the two and encloses the third.
        const size_t attributes = countAttributes(node.children);
        const bool hasElements = attributes < node.children.size();
        if (hasElements && node.qualifiers.find(kResourceName)) {
            fail(ErrorId::BadRDF, "Can't mix rdf:resource qualifier and element fields");
        }
        if (attributes == 0) return fieldElements(node, name, level, Layout::compact);
        if (!hasElements) {
            attributeFields(node, level + 1);
            return endLine("/>");
        }
        endLine(">");
        put(indent(level + 1), "<", kDescription);
        attributeFields(node, level + 2);
        endLine(">");
        childElements(node, level + 1, Layout::compact);
        endTag(level + 1, kDescription);
        endTag(level, name);
    }

    void fieldElements(const XMP_Node& node, std::string_view name, int level, Layout layout) {
        if (!node.children.empty()) {
            // openResource is evaluated as an argument, so the start tag is closed before the
            // first field is written.
            childElements(node, openResource(level, layout), layout);
            closeResource(name, level, layout);
        } else if (layout == Layout::canonical) {
            // An empty struct has to show that it is one, here by an empty rdf:Description and
            // below by rdf:parseType. A bare empty element would be read back as a simple
            // property.
            endLine(">");
            endLine(indent(level + 1), "<", kDescription, "/>");
            endTag(level, name);
        } else {
            endLine(kParseTypeResource, "/>");
        }
    }

    /// Makes the open element one that holds fields, and returns their level.
    int openResource(int level, Layout layout) {
        if (layout != Layout::canonical) {
            endLine(kParseTypeResource, ">");
            return level + 1;
        }
        endLine(">");
        endLine(indent(level + 1), "<", kDescription, ">");
        return level + 2;
    }

    // Counterpart of openResource, to be called with the same level and layout.
    void closeResource(std::string_view name, int level, Layout layout) {
        if (layout == Layout::canonical) endTag(level + 1, kDescription);
        endTag(level, name);
    }

    void attribute(std::string_view lead, std::string_view name, std::string_view value) {
        put(lead, name, "=\"");
        escape(value, Escaping::attribute);
        put("\"");
    }

    void escape(std::string_view value, Escaping escaping) {
        // Start of the stretch not yet copied. For "a&b" the loop copies "a" and the replacement
        // at index 1 and sets this to 2; the last put adds "b".
        size_t written = 0;
        for (size_t i = 0; i < value.size(); ++i) {
            const std::string_view replacement = escapeOf(value[i], escaping);
            if (replacement.empty()) continue;
            put(value.substr(written, i - written), replacement);
            written = i + 1;
        }
        put(value.substr(written));
    }

    /// Valid until the next call.
    std::string_view indent(int level) {
        // The sum is taken in 64 bits so that it can't overflow, and a negative base indent counts
        // as none.
        const auto count = static_cast<size_t>(std::max<int64_t>(int64_t{format_.baseIndent} + level, 0));
        const size_t length = count * format_.indent.size();
        // The string only grows. Any shallower indent is a prefix of it, since one unit is
        // repeated throughout.
        if (length > deepestIndent_.size()) deepestIndent_ = indentation(format_, level);
        return std::string_view(deepestIndent_).substr(0, length);
    }

    void endTag(int level, std::string_view name) { endLine(indent(level), "</", name, ">"); }
    void endLine(const auto&... pieces) { put(pieces..., format_.newline); }
    // Appends the pieces from left to right, unescaped; values have to go through escape.
    void put(const auto&... pieces) { (text_.append(pieces), ...); }

    const SerializeFormat& format_;
    std::string text_;
    std::string deepestIndent_;
    // Needs no declaration below: xml is bound by XML itself, and rdf is declared on rdf:RDF.
    std::unordered_set<std::string_view> declared_{"xml:", "rdf:"};
};

}  // namespace

std::string writeRDF(XMP_Node& tree, const SerializeFormat& format) {
    return RDFWriter(format).write(tree);
}

// A sum of zero or less gives an empty string.
std::string indentation(const SerializeFormat& format, int level) {
    std::string text;
    for (int64_t count = int64_t{format.baseIndent} + level; count > 0; --count) text += format.indent;
    return text;
}

}  // namespace qf::xmp
