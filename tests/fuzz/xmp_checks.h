// What must hold of an XMP object, whatever was done to it.

#pragma once

#include <string>

#include "base/assertion.h"
#include "xmp/core/meta.h"

namespace qf::xmp::fuzz {

// The reported line is the one in this helper, whoever calls it, so `what` has to tell the checks
// apart.
inline void require(bool holds, const char* what) {
    if (!holds) failedAssertion(__FILE__, __LINE__, what);
}

inline std::string dump(const XMPMeta& meta) {
    std::string text;
    // The comma expression appends the piece and then returns 0 as the callback's status.
    meta.DumpObject([&](std::string_view piece) { return text += piece, 0; });
    return text;
}

/// Whether `work` ran without an `XMP_Error`.
template <class Work>
bool succeeds(Work work) {
    try {
        work();
        return true;
    } catch (const XMP_Error&) {
        // Other exceptions, such as std::bad_alloc, pass through to the caller.
        return false;
    }
}

// Checks a node against its own marks, then its qualifiers and children in the same way, down to
// the leaves.
inline void requireSound(const XMP_Node& node) {
    require(node.isSimple() ? node.children.empty() : node.value.empty(), "a node has a value or children");
    // The mark and emptiness must differ: a node with qualifiers gives true and false, one without
    // gives false and true.
    require(node.has(kXMP_PropHasQualifiers) != node.qualifiers.empty(), "the qualifier mark is true");
    require(node.has(kXMP_PropHasLang) == (node.language() != nullptr), "the language mark is true");
    for (const OwnedNode& qualifier : node.qualifiers) {
        require(qualifier->parent == &node && qualifier->has(kXMP_PropIsQualifier), "a qualifier knows its place");
        requireSound(*qualifier);
    }
    for (const OwnedNode& child : node.children) {
        // Children are array items exactly when their parent is an array, so a struct may not hold
        // an item, nor an array a named field.
        require(child->parent == &node && child->isArrayItem() == node.isArray(), "a child knows its place");
        requireSound(*child);
    }
}

/// What setters keep, though a packet may not: every item of alt-text is a simple text with a language.
inline void requireLangItems(const XMP_Node& node) {
    // Qualifiers can be arrays too, so they are searched as well as the children.
    for (const OwnedNode& qualifier : node.qualifiers) requireLangItems(*qualifier);
    for (const OwnedNode& child : node.children) {
        const bool isText = child->isSimple() && child->language();
        require(!node.has(kXMP_PropArrayIsAltText) || isText, "an item of alt-text is a text in a language");
        requireLangItems(*child);
    }
}

// The root and the schema nodes are not put through the node check themselves; a schema just has
// to have a property.
inline void requireSound(const XMPMeta& meta) {
    for (const OwnedNode& schema : meta.tree.children) {
        require(!schema->children.empty(), "no schema is empty");
        for (const OwnedNode& property : schema->children) requireSound(*property);
    }
}

}  // namespace qf::xmp::fuzz
