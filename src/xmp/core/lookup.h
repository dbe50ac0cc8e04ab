// Finding, and creating, the node that a path names. Aliases lead to their actual properties.

#pragma once

#include <tuple>

#include "xmp/core/node.h"
#include "xmp/core/path.h"

namespace qf::xmp {

inline XMP_Node* FindSchemaNode(const XMP_Node& root, std::string_view uri) {
    return root.children.find(uri);
}

/// The URI must be registered.
XMP_Node& findOrCreateSchemaNode(XMP_Node& root, std::string_view uri);

/// A field of a struct or a property of a schema; any other parent fails.
XMP_Node* FindChildNode(const XMP_Node& parent, std::string_view qualifiedName);

/// A top-level property by its own name, or null.
XMP_Node* findProperty(const XMP_Node& root, std::string_view uri, std::string_view qualifiedName);

/// Null when the node is absent; an error when a step does not suit the node before it.
XMP_Node* FindNode(const XMP_Node& root, const XMP_ExpandedXPath& path);

/// The node at a path, created on trial if it is absent. Unless `commit` is called, the destructor takes every new node
/// out again, so a setter that fails leaves nothing behind. A path that `VerifyWritablePath` refuses creates nothing,
/// and neither does one that would give alt-text an item without a language, or make one of its items composite.
class [[nodiscard]] TrialNode {
public:
    /// A new node at the end of the path gets `leafOptions`.
    TrialNode(XMP_Node& root, const XMP_ExpandedXPath& path, OptionBits leafOptions);

    /// Null when the path cannot be created: an index further than one past the end, a selector without a match.
    XMP_Node* get() const { return node_; }

    void commit() { std::ignore = firstNew_.release(); }

private:
    struct RollBack {
        void operator()(XMP_Node* node) const { DeleteSubtree(*node); }
    };

    std::unique_ptr<XMP_Node, RollBack> firstNew_;
    XMP_Node* node_;
};

}  // namespace qf::xmp
