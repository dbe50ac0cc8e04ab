/*
 * Walks the tree with a stack of paths, pending_, whose last element is visited next. The
 * constructor fills it with the starting entries; Next pops one, looks its node up afresh and,
 * unless just children are wanted, pushes the node's offspring on top. Skip cuts the stack back to
 * the sizes that takePending noted for the last entry taken. currSchema_ changes as schema entries
 * are popped and supplies the namespace for the paths that follow them.
 */
#include "xmp/core/iterator.h"

#include "xmp/core/lookup.h"
#include "xmp/core/names.h"
#include "xmp/core/namespace_table.h"

namespace qf::xmp {

XMPIterator::XMPIterator(Ref<XMPMeta> meta, OptionBits options, std::string_view schemaNS, std::string_view propPath)
    : meta_(std::move(meta)), options_(options), currSchema_(schemaNS) {
    const ReadGuard guard(meta_->lock);
    if (!propPath.empty()) {
        startAtProperty(propPath);
    } else if (schemaNS.empty()) {
        addSiblings(meta_->tree.children, {});
    } else if (const XMP_Node* schema = FindSchemaNode(meta_->tree, schemaNS)) {
        if (options_ & kXMP_IterJustChildren) {
            addOffspring(*schema, {}, false);
        } else {
            pending_.push_back({schema->options, schema->name});
        }
    }
}

void XMPIterator::startAtProperty(std::string_view propPath) {
    const XMP_ExpandedXPath path = ExpandXPath(currSchema_, propPath);
    const XMP_Node* node = FindNode(meta_->tree, path);
    if (!node) return;

    IterNode start{node->options, path[kPropertyStep].text};
    for (const XPathStepInfo& step : std::span(path).subspan(kPropertyStep + 1)) {
        if (!step.text.starts_with('[')) start.fullPath += '/';
        // The extra 1 passes over the mark in front of a qualifier's name. For dc:title[1]
        // followed by ?xml:lang, the path is dc:title[1]/?xml:lang and the offset 13, so the leaf
        // reads xml:lang.
        start.leafOffset = start.fullPath.size() + (step.kind == kXMP_QualifierStep ? 1 : 0);
        start.fullPath += step.text;
    }
    if (options_ & kXMP_IterJustChildren) {
        addOffspring(*node, start.fullPath, true);
    } else {
        pending_.push_back(std::move(start));
    }
}

std::optional<XMPIterator::Entry> XMPIterator::Next() {
    const WriteGuard ownGuard(lock_);
    const ReadGuard treeGuard(meta_->lock);
    while (!pending_.empty()) {
        const IterNode entry = takePending();
        const bool isSchema = entry.options & kXMP_SchemaNode;
        const XMP_Node* node =
            isSchema ? FindSchemaNode(meta_->tree, currSchema_) : meta_->GetProperty(currSchema_, entry.fullPath);
        // Only a schema gets past this line without a node, so the code below must test isSchema
        // before it uses node.
        if (!node && !isSchema) continue;

        const bool isPassedOver = (options_ & kXMP_IterJustLeafNodes) && (isSchema || !node->children.empty());
        if (node && !(options_ & kXMP_IterJustChildren)) addOffspring(*node, entry.fullPath, !isPassedOver);
        if (isPassedOver) continue;
        return isSchema ? Entry{currSchema_, {}, {}, entry.options} : describe(entry, *node);
    }
    return std::nullopt;
}

void XMPIterator::Skip(OptionBits options) {
    if (options == 0) fail(ErrorId::BadOptions, "Must specify what to skip");
    if (options & ~(kXMP_IterSkipSubtree | kXMP_IterSkipSiblings)) fail(ErrorId::BadOptions, "Undefined options");

    const WriteGuard guard(lock_);
    if (pending_.empty()) return;
    if (!current_) takePending();  // Nothing has been visited here yet, so the entry to come is meant.
    // The offspring lie on top of the stack and the later siblings directly beneath them, so two
    // cuts suffice. If the first of three properties has two children, four entries are pending:
    // the first cut leaves 2, the second none.
    pending_.resize(current_->pendingOutside);
    if (options & kXMP_IterSkipSubtree) return;
    pending_.resize(pending_.size() - current_->laterSiblings);
    // With no current entry, another Skip applies to the entry that comes next.
    current_.reset();
}

XMPIterator::IterNode XMPIterator::takePending() {
    IterNode entry = std::move(pending_.back());
    pending_.pop_back();
    // Noted after the pop and before any offspring is pushed, so the size covers just what lies
    // outside the entry's subtree.
    current_ = Position{pending_.size(), entry.laterSiblings};
    if (entry.options & kXMP_SchemaNode) currSchema_ = entry.fullPath;
    return entry;
}

void XMPIterator::addOffspring(const XMP_Node& node, const std::string& path, bool withQualifiers) {
    if (node.has(kXMP_SchemaNode)) return addSiblings(node.children, {});
    addSiblings(node.children, node.isStruct() ? path + '/' : path);
    // Pushed after the children, so that the qualifiers are popped before them.
    if (withQualifiers && !(options_ & kXMP_IterOmitQualifiers)) addSiblings(node.qualifiers, path + "/?");
}

void XMPIterator::addSiblings(const NodeList& nodes, const std::string& lead) {
    // Runs backwards so that the first node ends on top. Of three nodes, the first is pushed last,
    // with 2 later siblings.
    for (size_t index = nodes.size(); index > 0; --index) {
        const XMP_Node& node = nodes[index - 1];
        const std::string step =
            node.parent->isArray() && node.isArrayItem() ? '[' + std::to_string(index) + ']' : node.name;
        pending_.push_back({node.options, lead + step, lead.size(), nodes.size() - index});
    }
}

XMPIterator::Entry XMPIterator::describe(const IterNode& entry, const XMP_Node& node) const {
    if (!(options_ & kXMP_IterJustLeafName)) return {currSchema_, entry.fullPath, node.value, entry.options};
    const std::string_view ownNamespace = registeredNamespaces().GetURI(prefixOf(node.name)).value_or("");
    return {std::string(ownNamespace), entry.fullPath.substr(entry.leafOffset), node.value, entry.options};
}

}  // namespace qf::xmp
