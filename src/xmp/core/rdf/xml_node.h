#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace qf::xmp {

/// A name as the RDF reader wants it: with the prefix that its namespace has in the process-wide table, whatever
/// prefix the document chose.
struct XMLName {
    /// Empty for a name in no namespace.
    std::string_view nsURI;
    std::string_view qualName;
};

struct XMLAttribute : XMLName {
    std::string_view value;
};

/// One node of a parsed document. Nodes and their texts belong to the `ExpatAdapter` that made them.
struct XML_Node : XMLName {
    enum class Kind : uint8_t { root, element, characterData, processingInstruction };

    bool isElement() const { return kind == Kind::element; }
    bool isText() const { return kind == Kind::characterData; }

    Kind kind = Kind::root;
    /// Character data of nothing but spaces, tabs and line ends.
    bool isWhitespace = false;
    std::string_view value;
    std::span<const XMLAttribute> attributes;
    XML_Node* parent = nullptr;
    XML_Node* firstChild = nullptr;
    XML_Node* nextSibling = nullptr;
};

/// `node` or its first later sibling that is not whitespace; null if there is none.
inline const XML_Node* skipWhitespace(const XML_Node* node) {
    while (node && node->isWhitespace) node = node->nextSibling;
    return node;
}

}  // namespace qf::xmp
