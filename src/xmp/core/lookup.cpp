/*
 * Follows the steps of an expanded path from the root to a node, and can create what is absent on
 * the way. Route first puts an alias's actual steps in place of the alias, so that the walks need
 * not know of aliases. FindNode and TrialNode share FollowXPathStep, which finds the node for one
 * step; TrialNode turns to createStep when that returns null. The nodes it makes stay in the tree
 * only if the caller commits.
 */
#include "xmp/core/lookup.h"

#include <charconv>

#include "xmp/core/aliases.h"
#include "xmp/core/error.h"
#include "xmp/core/languages.h"
#include "xmp/core/namespace_table.h"

namespace qf::xmp {

namespace {

/// The steps of a path, with those of the actual property in the place of an alias.
class Route {
public:
    explicit Route(const XMP_ExpandedXPath& path) : path_(path), actual_(findAlias(path[kPropertyStep].text)) {}

    // The actual path replaces the first kAliasLength steps of the given one. If that is 2, an
    // alias path of 3 steps whose actual path also has 3 yields 3 + 3 - 2 = 4, and step 3 of the
    // route is path_[2].
    size_t size() const { return actual_ ? actual_->size() + path_.size() - kAliasLength : path_.size(); }
    bool isAliased(size_t i) const { return actual_ && i < actual_->size(); }

    const XPathStepInfo& operator[](size_t i) const {
        if (!actual_) return path_[i];
        return isAliased(i) ? (*actual_)[i] : path_[i - actual_->size() + kAliasLength];
    }

private:
    static constexpr size_t kAliasLength = kPropertyStep + 1;

    const XMP_ExpandedXPath& path_;
    const XMP_ExpandedXPath* actual_;
};

/// The position, counted from 0, that a step such as [3] names.
size_t positionIn(std::string_view step) {
    int32_t index = 0;
    // Parsing begins behind the bracket and stops at the closing one, so [3] gives 3 and the
    // function returns 2. A number too large for int32_t is an error, not a wrapped index.
    if (std::from_chars(step.data() + 1, step.data() + step.size(), index).ec != std::errc()) {
        fail(ErrorId::BadXPath, "Array index overflow");
    }
    if (index < 1) fail(ErrorId::BadXPath, "Array index must be larger than zero");
    return static_cast<size_t>(index) - 1;
}

std::string_view qualifierNameIn(std::string_view step) {
    return step.substr(1);
}

XMP_Node* FindIndexedItem(const XMP_Node& array, std::string_view step) {
    const size_t position = positionIn(step);
    // An index past the end is a plain miss, which lets createStep append an item.
    return position < array.children.size() ? &array.children[position] : nullptr;
}

bool holds(const NodeList& nodes, const Selector& selector) {
    const XMP_Node* node = nodes.find(selector.name);
    return node && node->value == selector.value;
}

XMP_Node* LookupQualSelector(const XMP_Node& array, const Selector& selector) {
    // The wanted tag is normalized first, so a selector for EN-us finds an item stored as en-US.
    // Other qualifiers are compared as they stand.
    if (selector.name == kLangName) return LookupLangItem(array, NormalizeLangValue(selector.value));
    for (const OwnedNode& item : array.children) {
        if (holds(item->qualifiers, selector)) return item.get();
    }
    return nullptr;
}

XMP_Node* LookupFieldSelector(const XMP_Node& array, const Selector& selector) {
    for (const OwnedNode& item : array.children) {
        // Items are tested in order, so one that is no struct fails the look-up only if no match
        // comes before it.
        if (!item->isStruct()) fail(ErrorId::BadXPath, "Field selector must be used on array of struct");
        if (holds(item->children, selector)) return item.get();
    }
    return nullptr;
}

const XMP_Node& indexable(const XMP_Node& node) {
    if (!node.isArray()) fail(ErrorId::BadXPath, "Indexing applied to non-array");
    return node;
}

/// `verifyLangItem` for a node that a path has made, if it is an item of alt-text. One without a language is refused as
/// such before its form is looked at: a path that makes a new item composite does not give it a language.
void verifyIfNewLangItem(const XMP_Node& node) {
    // Nodes outside alt-text, and qualifiers, are none of this check's concern.
    if (!isLangItem(node)) return;
    const bool hasLanguage = node.language() != nullptr;
    verifyLangItem(hasLanguage ? node.options : 0, hasLanguage);
}

XMP_Node* lastItem(const XMP_Node& array) {
    return array.children.empty() ? nullptr : &array.children[array.children.size() - 1];
}

XMP_Node* FollowXPathStep(const XMP_Node& parent, const XPathStepInfo& step) {
    switch (step.kind) {
        case kXMP_SchemaStep: return FindSchemaNode(parent, step.text);
        case kXMP_StructFieldStep: return FindChildNode(parent, step.text);
        case kXMP_QualifierStep: return parent.qualifiers.find(qualifierNameIn(step.text));
        case kXMP_ArrayIndexStep: return FindIndexedItem(indexable(parent), step.text);
        case kXMP_ArrayLastStep: return lastItem(indexable(parent));
        case kXMP_QualSelectorStep: return LookupQualSelector(indexable(parent), SplitNameAndValue(step.text));
        case kXMP_FieldSelectorStep: return LookupFieldSelector(indexable(parent), SplitNameAndValue(step.text));
    }
    // Reached only by a kind that has no case above.
    fail(ErrorId::InternalFailure, "Unknown array indexing step in FollowXPathStep");
}

/// Creates what `FollowXPathStep` did not find, if the step says enough to do so.
XMP_Node* createStep(XMP_Node& parent, const XPathStepInfo& step, bool isAliased) {
    switch (step.kind) {
        case kXMP_SchemaStep: return &findOrCreateSchemaNode(parent, step.text);
        // The new node takes its array form at once, since an index step that follows goes through
        // indexable, which refuses anything but an array.
        case kXMP_StructFieldStep: return &parent.children.append(makeNode(step.text, {}, step.arrayForm));
        case kXMP_QualifierStep: return &parent.addQualifier(makeNode(qualifierNameIn(step.text)));
        case kXMP_ArrayIndexStep:
            // An array grows only at its end: with two items, [3] creates the third, while [4]
            // yields null, as it would leave a gap.
            if (positionIn(step.text) != parent.children.size()) return nullptr;
            return &parent.children.append(makeNode(kArrayItemName));
        case kXMP_QualSelectorStep:
            // Only a selector that belongs to an alias's actual path is created, as a
            // default-language item at the front. One that the caller wrote must match an existing
            // item.
            return isAliased ? &parent.children.insert(0, makeLangItem(kDefaultLanguage, {})) : nullptr;
        default: return nullptr;
    }
}

}  // namespace

XMP_Node& findOrCreateSchemaNode(XMP_Node& root, std::string_view uri) {
    if (XMP_Node* schema = FindSchemaNode(root, uri)) return *schema;
    const auto prefix = registeredNamespaces().GetPrefix(uri);
    XMP_Enforce(prefix.has_value(), "xmp/core/lookup");
    // The prefix is kept as the node's value, and XMPMeta::Sort orders the schemas by it.
    return root.children.append(makeNode(uri, *prefix, kXMP_SchemaNode));
}

XMP_Node* FindChildNode(const XMP_Node& parent, std::string_view qualifiedName) {
    if (!parent.has(kXMP_SchemaNode | kXMP_PropValueIsStruct)) {
        fail(ErrorId::BadXPath, "Named children only allowed for schemas and structs");
    }
    return parent.children.find(qualifiedName);
}

XMP_Node* findProperty(const XMP_Node& root, std::string_view uri, std::string_view qualifiedName) {
    const XMP_Node* schema = FindSchemaNode(root, uri);
    return schema ? schema->children.find(qualifiedName) : nullptr;
}

XMP_Node* FindNode(const XMP_Node& root, const XMP_ExpandedXPath& path) {
    const Route route(path);
    XMP_Node* node = FollowXPathStep(root, route[kSchemaStep]);
    for (size_t i = kPropertyStep; node && i < route.size(); ++i) node = FollowXPathStep(*node, route[i]);
    return node;
}

TrialNode::TrialNode(XMP_Node& root, const XMP_ExpandedXPath& path, OptionBits leafOptions) : node_(&root) {
    // This comes before any change to the tree, so a refused path has nothing to undo.
    VerifyWritablePath(path, leafOptions);
    const Route route(path);
    for (size_t i = 0; node_ && i < route.size(); ++i) {
        XMP_Node& parent = *node_;
        const bool needsFields = i > kPropertyStep && route[i].kind == kXMP_StructFieldStep;
        // A node just made for a field or an item is still simple, and FindChildNode would refuse
        // to look for a field in it. Once firstNew_ is set, the parent is itself new, so an
        // existing simple node is never turned into a struct here.
        if (firstNew_ && needsFields && parent.isSimple()) parent.options |= kXMP_PropValueIsStruct;

        node_ = FollowXPathStep(parent, route[i]);
        if (node_) continue;
        node_ = createStep(parent, route[i], route.isAliased(i));
        // Later nodes are descendants of the first, so holding that one is enough to remove them
        // all.
        if (!firstNew_) firstNew_.reset(node_);
    }
    // The walk broke off midway, so what it had already created goes now and get() returns null.
    if (!node_) firstNew_.reset();
    // The whole path existed, so the node keeps its own options and leafOptions has no effect.
    if (!firstNew_) return;
    // Set before the check below, so that a composite form asked for by leafOptions is seen there
    // too.
    node_->options |= leafOptions;
    // The new nodes, which lead from the first one to this, are checked once the walk is done, as its last step may
    // give a new item its language. A refusal takes them out again.
    for (const XMP_Node* node = node_; node != firstNew_->parent; node = node->parent) verifyIfNewLangItem(*node);
}

}  // namespace qf::xmp
