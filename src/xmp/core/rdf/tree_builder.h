#pragma once

#include "xmp/core/error.h"
#include "xmp/core/node.h"
#include "xmp/core/rdf/xml_node.h"

namespace qf::xmp {

constexpr std::string_view kRDFValueName = "rdf:value";

/// Grows a property tree for the RDF reader, and turns down what would break the tree's rules. Top-level properties are
/// added to the root; the builder finds their schemas.
class TreeBuilder {
public:
    TreeBuilder(XMP_Node& tree, GenericErrorCallback& notifier) : tree_(tree), notifier_(notifier) {}

    bool isRoot(const XMP_Node& node) const { return &node == &tree_; }

    /// Report a recoverable problem, and return unless the client objects.
    void badRDF(const char* message) { report(ErrorId::BadRDF, message); }
    void badXMP(const char* message) { report(ErrorId::BadXMP, message); }

    /// The new property, field or item; null when it has been turned down and reported.
    XMP_Node* addChild(XMP_Node& parent, const XMLName& name, std::string_view value = {});
    void addQualifier(XMP_Node& parent, const XMLAttribute& attribute);

    /// RDF writes a qualified value as a struct of rdf:value and the qualifiers. Turns such a struct into that value.
    void unwrapQualifiedValue(XMP_Node& node);

private:
    void report(ErrorId id, const char* message);
    bool hasNamespace(const XMLName& name);
    XMP_Node& schemaFor(std::string_view uri);
    bool admits(const XMP_Node& parent, std::string_view name);
    void takeOverQualifiers(XMP_Node& node, XMP_Node& valueNode);

    XMP_Node& tree_;
    GenericErrorCallback& notifier_;
    /// Properties of one schema mostly come together.
    XMP_Node* lastSchema_ = nullptr;
};

}  // namespace qf::xmp
