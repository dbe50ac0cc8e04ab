/*
 * Edits the property tree while keeping three things in step: the order of the qualifiers, the
 * option bits that announce them, and the ownership of nodes by their parent's lists. Whether a
 * node is looked for among children or qualifiers depends on its own kXMP_PropIsQualifier bit.
 * Removal for good and removal on trial share the same helpers, and the trial also remembers the
 * parent and position it needs to undo itself.
 */
#include "xmp/core/node.h"

#include "xmp/core/languages.h"

namespace qf::xmp {

namespace {

/// The bit by which a node shows that it has this qualifier, if there is one.
OptionBits markOf(const XMP_Node& qualifier) {
    if (qualifier.name == kLangName) return kXMP_PropHasLang;
    return qualifier.name == kTypeName ? kXMP_PropHasType : 0;
}

size_t positionInParent(const XMP_Node& node) {
    return (node.has(kXMP_PropIsQualifier) ? node.parent->qualifiers : node.parent->children).positionOf(node);
}

OwnedNode takeFromParent(const XMP_Node& node, size_t position) {
    // Qualifiers leave through takeQualifier because the parent's option bits must change with
    // them; children have no such bits.
    return node.has(kXMP_PropIsQualifier) ? node.parent->takeQualifier(position) : node.parent->children.take(position);
}

bool isEmpty(const XMP_Node& node) {
    return node.value.empty() && node.children.empty();
}

void cloneList(const NodeList& source, NodeList& target, bool skipEmpty) {
    for (const OwnedNode& node : source) {
        OwnedNode copy = makeNode(node->name, node->value, node->options);
        CloneOffspring(*node, *copy, skipEmpty);
        // Tested after the offspring are copied, so a struct whose fields were all left out is
        // left out as well. Qualifiers do not count as content here.
        if (!skipEmpty || !isEmpty(*copy)) target.append(std::move(copy));
    }
}

}  // namespace

const std::string* XMP_Node::language() const {
    return !qualifiers.empty() && qualifiers[0].name == kLangName ? &qualifiers[0].value : nullptr;
}

XMP_Node& XMP_Node::addQualifier(OwnedNode qualifier) {
    size_t position = qualifiers.size();
    if (qualifier->name == kLangName) position = 0;
    // At most xml:lang may stand before rdf:type, hence position 1 with a language and 0 without.
    if (qualifier->name == kTypeName) position = language() ? 1 : 0;
    return insertQualifier(position, std::move(qualifier));
}

XMP_Node& XMP_Node::insertQualifier(size_t position, OwnedNode qualifier) {
    XMP_Node& added = qualifiers.insert(position, std::move(qualifier));
    added.options |= kXMP_PropIsQualifier;
    options |= kXMP_PropHasQualifiers | markOf(added);
    return added;
}

OwnedNode XMP_Node::takeQualifier(size_t position) {
    OwnedNode qualifier = qualifiers.take(position);
    options &= ~markOf(*qualifier);
    if (qualifiers.empty()) options &= ~kXMP_PropHasQualifiers;
    return qualifier;
}

// The parent pointer stays, so a node can be cleared while it is in a tree, as long as no list has
// indexed it by name.
void XMP_Node::ClearNode() {
    options = 0;
    name.clear();
    value.clear();
    children.clear();
    qualifiers.clear();
}

void DeleteSubtree(XMP_Node& node) {
    // The returned owner is a temporary, so the node is gone after this statement and the caller's
    // reference dangles.
    takeFromParent(node, positionInParent(node));
}

void DeleteEmptySchema(XMP_Node& node) {
    if (node.has(kXMP_SchemaNode) && node.children.empty()) DeleteSubtree(node);
}

void CloneOffspring(const XMP_Node& source, XMP_Node& target, bool skipEmpty) {
    cloneList(source.qualifiers, target.qualifiers, skipEmpty);
    cloneList(source.children, target.children, skipEmpty);
}

TrialRemoval::TrialRemoval(XMP_Node& node, OwnedNode substitute) : substituted_(substitute != nullptr) {
    // Comes before the tree is touched: a constructor that throws gets no destructor call to put
    // things back.
    if (substituted_ && isLangItem(node)) verifyLangItem(substitute->options, substitute->language() != nullptr);
    const bool emptiesSchema = node.parent->has(kXMP_SchemaNode) && node.parent->children.size() == 1;
    // If the node is the only property of its schema, the schema is taken out whole with the node
    // still inside. A substitute keeps the schema occupied, so then only the node goes.
    const XMP_Node& top = emptiesSchema && !substituted_ ? *node.parent : node;
    parent_ = top.parent;
    position_ = positionInParent(top);
    removed_ = takeFromParent(top, position_);
    if (substituted_) parent_->children.insert(position_, std::move(substitute));
}

TrialRemoval::~TrialRemoval() {
    // After commit there is nothing left to put back.
    if (!removed_) return;
    // The substitute has to go first, so that the old node gets its exact position again.
    if (substituted_) parent_->children.erase(position_, 1);
    if (removed_->has(kXMP_PropIsQualifier)) {
        // Restores the recorded position, which addQualifier might not, and sets the parent's bits
        // again.
        parent_->insertQualifier(position_, std::move(removed_));
    } else {
        parent_->children.insert(position_, std::move(removed_));
    }
}

}  // namespace qf::xmp
