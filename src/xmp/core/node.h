// The property tree: a root, one schema node for each namespace in use, and below those the properties.

#pragma once

#include <string>
#include <string_view>

#include "xmp/core/node_list.h"
#include "xmp/core/options.h"

namespace qf::xmp {

constexpr std::string_view kArrayItemName = "[]";
constexpr std::string_view kLangName = "xml:lang";
constexpr std::string_view kTypeName = "rdf:type";

struct XMP_Node {
    XMP_Node() = default;
    XMP_Node(std::string_view nodeName, std::string_view nodeValue, OptionBits nodeOptions)
        : options(nodeOptions), name(nodeName), value(nodeValue) {}

    /// Whether any of these option bits is set.
    bool has(OptionBits bits) const { return (options & bits) != 0; }
    bool isSimple() const { return !has(kCompositeMask); }
    bool isStruct() const { return has(kXMP_PropValueIsStruct); }
    bool isArray() const { return has(kXMP_PropValueIsArray); }
    bool isArrayItem() const { return name == kArrayItemName; }

    /// The value of the leading xml:lang qualifier, or null.
    const std::string* language() const;

    /// Adds a qualifier where it belongs: xml:lang first, rdf:type next, any other last.
    XMP_Node& addQualifier(OwnedNode qualifier);
    XMP_Node& insertQualifier(size_t position, OwnedNode qualifier);
    OwnedNode takeQualifier(size_t position);

    void ClearNode();

    OptionBits options = 0;
    /// The object's name for the root, the URI for a schema, "[]" for an array item, otherwise prefix:local.
    std::string name;
    /// The prefix with its colon for a schema; empty for structs and arrays.
    std::string value;
    XMP_Node* parent = nullptr;
    NodeList children{*this};
    /// The `...Qualifier` functions keep `options` in step with this list.
    NodeList qualifiers{*this};
};

inline OwnedNode makeNode(std::string_view name, std::string_view value = {}, OptionBits options = 0) {
    return std::make_unique<XMP_Node>(name, value, options);
}

/// Takes a child or qualifier out of its parent and destroys it.
void DeleteSubtree(XMP_Node& node);

/// Destroys `node` if it is a schema without properties.
void DeleteEmptySchema(XMP_Node& node);

/// Copies all that is below `source` into `target`. `skipEmpty` leaves out nodes with neither value nor children.
void CloneOffspring(const XMP_Node& source, XMP_Node& target, bool skipEmpty = false);

/// Takes a node out of its tree on trial, with its schema if that becomes empty. Unless `commit` is called, the
/// destructor puts everything back; by then the rest of the tree must be as this left it.
class [[nodiscard]] TrialRemoval {
public:
    /// A `substitute` takes the place of the node, which must then be no qualifier.
    explicit TrialRemoval(XMP_Node& node, OwnedNode substitute = nullptr);
    ~TrialRemoval();

    void commit() { removed_.reset(); }

private:
    XMP_Node* parent_;
    size_t position_;
    bool substituted_;
    OwnedNode removed_;
};

}  // namespace qf::xmp
