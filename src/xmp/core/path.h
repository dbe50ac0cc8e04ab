// Property paths, such as dc:creator[2], exif:Flash/exif:Fired or dc:title[?xml:lang="x-default"].

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xmp/core/options.h"

namespace qf::xmp {

/// Array indexes count from 1; this one means the last item.
constexpr int32_t kXMP_ArrayLastItem = -1;

/// A path can create a node for each step and trees are walked by recursion, so paths are no longer than this.
constexpr size_t kMostPathSteps = 1024;

enum XPathStepKind : uint8_t {
    kXMP_SchemaStep,         ///< the namespace URI
    kXMP_StructFieldStep,    ///< prefix:local; also the top-level property
    kXMP_QualifierStep,      ///< ?prefix:local
    kXMP_ArrayIndexStep,     ///< [2]
    kXMP_ArrayLastStep,      ///< [last()]
    kXMP_QualSelectorStep,   ///< [?prefix:local="value"]
    kXMP_FieldSelectorStep,  ///< [prefix:local="value"]
};

struct XPathStepInfo {
    XPathStepKind kind;
    std::string text;
    /// In the actual path of an alias to an item: the form that the array gets when it is created.
    OptionBits arrayForm = 0;

    bool operator==(const XPathStepInfo&) const = default;
};

/// The schema, the top-level property with its registered prefix, and any further steps.
using XMP_ExpandedXPath = std::vector<XPathStepInfo>;
constexpr size_t kSchemaStep = 0;
constexpr size_t kPropertyStep = 1;

inline bool isTopLevel(const XMP_ExpandedXPath& path) {
    return path.size() == kPropertyStep + 1;
}

XMP_ExpandedXPath ExpandXPath(std::string_view schemaNS, std::string_view propPath);

/// Refuses a path that names a property, field or qualifier which no packet could carry: one named by RDF's own syntax,
/// such as rdf:about or rdf:value, a property or field named xml:lang, which a packet turns into a language, or one in
/// the obsolete Dublin Core namespace, which a packet reads as the current one. An xml:lang qualifier must be simple
/// (by `leafOptions`, those of the node at the end) and have nothing below it.
void VerifyWritablePath(const XMP_ExpandedXPath& path, OptionBits leafOptions);

struct Selector {
    std::string_view name;
    std::string value;
};

/// Takes apart the text of a selector step. The name points into that text.
Selector SplitNameAndValue(std::string_view step);

std::string ComposeArrayItemPath(std::string_view schemaNS, std::string_view arrayName, int32_t itemIndex);
std::string ComposeStructFieldPath(std::string_view schemaNS, std::string_view structName, std::string_view fieldNS,
                                   std::string_view fieldName);
std::string ComposeQualifierPath(std::string_view schemaNS, std::string_view propName, std::string_view qualNS,
                                 std::string_view qualName);

}  // namespace qf::xmp
