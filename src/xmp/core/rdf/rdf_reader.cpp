// The functions follow the productions of the W3C's RDF/XML grammar, and bear their names.

#include "xmp/core/rdf/rdf_reader.h"

#include <optional>
#include <utility>

#include "xmp/core/languages.h"
#include "xmp/core/names.h"
#include "xmp/core/rdf/tree_builder.h"

namespace qf::xmp {

namespace {

// The value old marks names that termOf knows only so that they are refused. As other, rdf:bagID
// on a node element would become a property; as old it falls into the error branches.
enum class Term { other, RDF, ID, about, parseType, resource, nodeID, datatype, Description, li, old };

// The prefix is compared as text, so the RDF namespace has to be bound to rdf: in the tree that
// arrives here. RDF names that the table lacks, such as rdf:Bag, rdf:value or rdf:_1, come back as
// other and pass for ordinary names until a caller looks closer.
Term termOf(const XMLName& name) {
    static constexpr std::pair<std::string_view, Term> kTerms[] = {
        {"li", Term::li},         {"Description", Term::Description}, {"parseType", Term::parseType},
        {"about", Term::about},   {"resource", Term::resource},       {"RDF", Term::RDF},
        {"ID", Term::ID},         {"nodeID", Term::nodeID},           {"datatype", Term::datatype},
        {"aboutEach", Term::old}, {"aboutEachPrefix", Term::old},     {"bagID", Term::old},
    };
    constexpr std::string_view kPrefix = "rdf:";
    if (!name.qualName.starts_with(kPrefix)) return Term::other;
    for (const auto& [local, term] : kTerms) {
        if (name.qualName.substr(kPrefix.size()) == local) return term;
    }
    return Term::other;
}

bool isLang(const XMLName& name) {
    return name.qualName == kLangName;
}

// True for an element without children as well, so an empty property element is read as a literal
// with an empty value.
bool holdsOnlyText(const XML_Node& element) {
    const XML_Node* child = element.firstChild;
    while (child && child->isText()) child = child->nextSibling;
    return !child;
}

/// The options of the node that an element such as rdf:Bag makes; none for a typed node.
std::optional<OptionBits> formOf(const XML_Node& element) {
    if (element.qualName == "rdf:Bag") return kUnorderedArray;
    if (element.qualName == "rdf:Seq") return kOrderedArray;
    if (element.qualName == "rdf:Alt") return kAlternateArray;
    if (element.qualName == "rdf:Description") return kXMP_PropValueIsStruct;
    return std::nullopt;
}

// Works on a finished array, since it has to see the items. One item that is composite or lacks
// xml:lang leaves the whole array a plain alternative, and so does an empty array, for which
// all_of alone would answer true.
void detectAltText(XMP_Node& array) {
    const auto isText = [](const OwnedNode& item) { return item->isSimple() && item->has(kXMP_PropHasLang); };
    if (array.children.empty() || !std::all_of(array.children.begin(), array.children.end(), isText)) return;
    array.options |= kXMP_PropArrayIsAltText;
    NormalizeLangArray(array);
}

/// What the attributes of an empty property element make of it.
struct EmptyProperty {
    /// rdf:value or rdf:resource.
    const XMLAttribute* valueSource = nullptr;
    // Stays 0 for a plain value, which may be empty.
    OptionBits options = 0;
};

// Walks the XML tree by recursion and leaves the changes of the property tree to TreeBuilder. A
// construct that is refused is reported, and the walk goes on with what follows it. Methods take
// the property node to fill and the XML element to read.
class RDFReader : private TreeBuilder {
public:
    using TreeBuilder::TreeBuilder;

    void read(XMP_Node& tree, const XML_Node& rdf) {
        if (!rdf.attributes.empty()) badRDF("Invalid attributes of rdf:RDF element");
        // skipWhitespace runs in the condition, so it also steps over whitespace after the last
        // element and ends the loop there. Several rdf:Description elements all add to the same
        // tree.
        for (const XML_Node* child = rdf.firstChild; (child = skipWhitespace(child)); child = child->nextSibling) {
            nodeElement(tree, *child);
        }
    }

private:
    // Makes no node of its own: attributes and child elements of the node element become children
    // of `parent`, which the caller has already given its form.
    void nodeElement(XMP_Node& parent, const XML_Node& element) {
        const Term term = termOf(element);
        if (term != Term::Description && term != Term::other) {
            return badRDF("Node element must be rdf:Description or typedNode");
        }
        // Below the top level a typed node is welcome, because takeFormOf has recorded its type as
        // a qualifier of the parent.
        if (term == Term::other && isRoot(parent)) return badXMP("Top level typedNode not allowed");
        nodeElementAttributes(parent, element);
        propertyElementList(parent, element);
    }

    void nodeElementAttributes(XMP_Node& parent, const XML_Node& element) {
        bool identified = false;
        for (const XMLAttribute& attribute : element.attributes) {
            const Term term = termOf(attribute);
            if (term == Term::other) {
                // A property written as an attribute is the short form of a simple child element.
                addChild(parent, attribute, attribute.value);
            } else if (term != Term::ID && term != Term::about && term != Term::nodeID) {
                // The exchange answers whether an identifying attribute came before. With
                // rdf:about followed by rdf:ID the first has taken effect already and the second
                // is only reported.
                badRDF("Invalid nodeElement attribute");
            } else if (std::exchange(identified, true)) {
                badRDF("Mutally exclusive about, ID, nodeID attributes");
            } else if (term == Term::about && isRoot(parent)) {
                nameTree(parent, attribute.value);
            }
        }
    }

    // The first rdf:about that is not empty names the tree, and an empty one agrees with any name.
    // The values "", "a", "b" in turn leave the name "a" and one report, for "b".
    void nameTree(XMP_Node& tree, std::string_view about) {
        if (tree.name.empty()) tree.name = about;
        if (!about.empty() && about != tree.name) badXMP("Mismatched top level rdf:about values");
    }

    void propertyElementList(XMP_Node& parent, const XML_Node& element) {
        for (const XML_Node* child = element.firstChild; (child = skipWhitespace(child)); child = child->nextSibling) {
            if (child->isElement()) {
                propertyElement(parent, *child);
            } else {
                badRDF("Expected property element node not found");
            }
        }
    }

    // Picks the production. The first attribute other than rdf:ID and xml:lang decides; the chosen
    // method then checks the rest. Without such an attribute the content decides.
    void propertyElement(XMP_Node& parent, const XML_Node& element) {
        // An element with content may carry xml:lang, rdf:ID and one of rdf:datatype or
        // rdf:parseType, which makes three. A fourth attribute leaves only the empty form.
        constexpr size_t kMostAttributesWithContent = 3;
        const Term term = termOf(element);
        if (term != Term::other && term != Term::li) return badRDF("Invalid property element name");
        if (element.attributes.size() > kMostAttributesWithContent) return emptyPropertyElement(parent, element);

        for (const XMLAttribute& attribute : element.attributes) {
            const Term telling = termOf(attribute);
            if (telling == Term::ID || isLang(attribute)) continue;
            if (telling == Term::datatype) return literalPropertyElement(parent, element);
            if (telling == Term::parseType) return parseTypePropertyElement(parent, element, attribute.value);
            return emptyPropertyElement(parent, element);
        }
        if (holdsOnlyText(element)) return literalPropertyElement(parent, element);
        resourcePropertyElement(parent, element);
    }

    /// Adds the node of a property element that may have xml:lang, rdf:ID and the `expected` attribute.
    XMP_Node* addProperty(XMP_Node& parent, const XML_Node& element, Term expected, const char* complaint) {
        // Null means that addChild has refused and reported the name; the callers then skip the
        // element with all that lies in it.
        XMP_Node* node = addChild(parent, element);
        if (!node) return nullptr;
        for (const XMLAttribute& attribute : element.attributes) {
            if (isLang(attribute)) {
                // An unexpected attribute costs a report but not the property. rdf:ID is accepted
                // and its value dropped.
                addQualifier(*node, attribute);
            } else if (const Term term = termOf(attribute); term != Term::ID && term != expected) {
                badRDF(complaint);
            }
        }
        return node;
    }

    void literalPropertyElement(XMP_Node& parent, const XML_Node& element) {
        XMP_Node* node = addProperty(parent, element, Term::datatype, "Invalid attribute for literal property element");
        if (!node) return;
        // Whitespace is not skipped here, since it belongs to the value. The text may be spread
        // over several nodes, so the pieces are joined. With rdf:datatype the content has not been
        // checked yet, hence the test in the loop.
        for (const XML_Node* child = element.firstChild; child; child = child->nextSibling) {
            if (!child->isText()) badRDF("Invalid child of literal property element");
            node->value += child->value;
        }
    }

    void parseTypePropertyElement(XMP_Node& parent, const XML_Node& element, std::string_view type) {
        // These three checks come before addProperty, so a refused type leaves no node behind. The
        // comparison is exact: "resource" in lower case is refused.
        if (type == "Literal") return badXMP("ParseTypeLiteral property element not allowed");
        if (type == "Collection") return badXMP("ParseTypeCollection property element not allowed");
        if (type != "Resource") return badXMP("ParseTypeOther property element not allowed");

        XMP_Node* node =
            addProperty(parent, element, Term::parseType, "Invalid attribute for ParseTypeResource property element");
        if (!node) return;
        // Has to be set before the fields are read, because admits accepts rdf:value only in a
        // struct.
        node->options |= kXMP_PropValueIsStruct;
        propertyElementList(*node, element);
        // addChild sets this flag when it meets rdf:value. What looked like a struct is then a
        // value with qualifiers, and it can be rebuilt only once all its fields are there.
        if (node->has(kXMP_PropHasRDFValue)) unwrapQualifiedValue(*node);
    }

    void resourcePropertyElement(XMP_Node& parent, const XML_Node& element) {
        // Passed over without a report, and only at the top level.
        if (isRoot(parent) && element.qualName == "iX:changes") return;
        XMP_Node* node = addProperty(parent, element, Term::ID, "Invalid attribute for resource property element");
        if (!node) return;

        // There is one: an element that holds only text is a literal.
        const XML_Node& content = *skipWhitespace(element.firstChild);
        // From here on the node is in the tree. After these two errors it stays there without a
        // value.
        if (!content.isElement()) return badRDF("Children of resource property element must be XML elements");
        if (content.nsURI.empty()) return badXMP("All XML elements must be in a namespace");
        // The form comes first: admits takes rdf:li only if the node is an array by the time
        // nodeElement reaches the items.
        takeFormOf(content, *node);
        nodeElement(*node, content);
        // An rdf:value that holds an rdf:Alt went through this method itself, so its alt-text flag
        // is settled and moves over with the other options.
        if (node->has(kXMP_PropHasRDFValue)) {
            unwrapQualifiedValue(*node);
        } else if (node->has(kXMP_PropArrayIsAlternate)) {
            detectAltText(*node);
        }
        // The first element has been read by now and is kept; whatever follows it is only
        // reported.
        if (skipWhitespace(content.nextSibling)) badRDF("Invalid child of resource property element");
    }

    static void takeFormOf(const XML_Node& content, XMP_Node& node) {
        const std::optional<OptionBits> form = formOf(content);
        node.options |= form.value_or(kXMP_PropValueIsStruct);
        // A typed node becomes a struct whose type is kept as a URI qualifier. For ex:Thing,
        // prefixOf yields "ex:", so the URI is the namespace of ex followed by "Thing".
        if (form) return;
        const std::string_view local = content.qualName.substr(prefixOf(content.qualName).size());
        node.addQualifier(makeNode(kTypeName, std::string(content.nsURI).append(local), kXMP_PropValueIsURI));
    }

    // Any child is refused, even whitespace. The attributes are examined before a node is added,
    // so contradictory ones leave nothing in the tree.
    void emptyPropertyElement(XMP_Node& parent, const XML_Node& element) {
        if (element.firstChild) return badRDF("Nested content not allowed with rdf:resource or property attributes");
        const std::optional<EmptyProperty> property = examineEmptyProperty(element);
        if (!property) return;
        XMP_Node* node = addChild(parent, element, property->valueSource ? property->valueSource->value : "");
        if (!node) return;

        node->options |= property->options;
        for (const XMLAttribute& attribute : element.attributes) {
            // The address is compared because rdf:value counts as Term::other and would otherwise
            // be added a second time, as a qualifier.
            if (&attribute == property->valueSource || termOf(attribute) != Term::other) continue;
            // ex:a and ex:b alone make a struct with two fields. Next to rdf:resource or rdf:value
            // the same two become qualifiers of that value. xml:lang is a qualifier in both cases.
            if (node->isStruct() && !isLang(attribute)) {
                addChild(*node, attribute, attribute.value);
            } else {
                addQualifier(*node, attribute);
            }
        }
    }

    /// Nothing, after a report, when the attributes contradict each other.
    std::optional<EmptyProperty> examineEmptyProperty(const XML_Node& element) {
        const XMLAttribute* value = nullptr;
        const XMLAttribute* resource = nullptr;
        bool hasNodeID = false;
        bool hasFields = false;
        for (const XMLAttribute& attribute : element.attributes) {
            const Term term = termOf(attribute);
            if (term == Term::resource) {
                resource = &attribute;
            } else if (term == Term::nodeID) {
                hasNodeID = true;
            } else if (attribute.qualName == kRDFValueName) {
                value = &attribute;
            } else if (term == Term::other) {
                hasFields = hasFields || !isLang(attribute);
            } else if (term != Term::ID) {
                badRDF("Unrecognized attribute of empty property element");
                return std::nullopt;
            }
            // Both conflicts are tested after each attribute, so the order of the attributes makes
            // no difference.
            if (resource && hasNodeID) {
                badRDF("Empty property element can't have both rdf:resource and rdf:nodeID");
                return std::nullopt;
            }
            if (resource && value) {
                badXMP("Empty property element can't have both rdf:value and rdf:resource");
                return std::nullopt;
            }
        }
        if (resource) return EmptyProperty{resource, kXMP_PropValueIsURI};
        // With neither source, fields make a struct; no attributes, or just xml:lang and rdf:ID,
        // make a simple property with an empty value.
        return EmptyProperty{value, hasFields && !value ? kXMP_PropValueIsStruct : 0};
    }
};

}  // namespace

void readRDF(const XML_Node& rdf, XMP_Node& tree, GenericErrorCallback& notifier) {
    RDFReader(tree, notifier).read(tree, rdf);
}

}  // namespace qf::xmp
