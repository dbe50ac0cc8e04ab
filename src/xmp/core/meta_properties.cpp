// How `XMPMeta` gets, sets and deletes properties, array items, struct fields and qualifiers.

#include "base/ascii.h"
#include "xmp/core/conversions.h"
#include "xmp/core/languages.h"
#include "xmp/core/lookup.h"
#include "xmp/core/meta.h"

namespace qf::xmp {

namespace {

using Value = XMPMeta::Value;

// Resolves a schema and path to a node of the tree, then reads, changes or removes it. The calls
// for items, fields and qualifiers mostly compose a longer path and pass it to the plain property
// calls, so the rules are kept in few places. Setters check the options, get the node through a
// `TrialNode` where it may have to be created, fill it by `SetNode` and commit last; an exception
// on the way skips the commit. Null passes through here, so that a getter can tell an absent
// property from one of the wrong form.
const XMP_Node* verifySimple(const XMP_Node* node) {
    if (node && !node->isSimple()) fail(ErrorId::BadXPath, "Property must be simple");
    return node;
}

void verifyArray(const XMP_Node& node) {
    if (!node.isArray()) fail(ErrorId::BadXPath, "The named property is not an array");
}

std::string storableValueFor(const XMP_Node& node, std::string_view value) {
    std::string text = storableText(value);
    // Languages are stored in normalized form, the form in which `ChooseLocalizedText` looks them
    // up.
    return node.has(kXMP_PropIsQualifier) && node.name == kLangName ? NormalizeLangValue(text) : text;
}

/// Checks everything before it changes anything.
void SetNode(XMP_Node& node, Value value, OptionBits options) {
    const bool startsAfresh = options & kXMP_DeleteExisting;
    // A fresh start drops all old flags but the one that marks a qualifier, since the node stays
    // in its owner's list of qualifiers.
    const OptionBits kept = startsAfresh ? node.options & kXMP_PropIsQualifier : node.options;
    const OptionBits merged = (kept | options) & ~kXMP_DeleteExisting;

    // A value can't go to a struct or an array, and a node that has a text can't become one unless
    // it starts afresh.
    const bool conflicts = value ? (merged & kCompositeMask) != 0 : !startsAfresh && !node.value.empty();
    if (conflicts) fail(ErrorId::BadXPath, "Composite nodes can't have values");
    // The old form bits are part of `merged`, so this refuses a request that leaves any of them
    // out: an ordered array can't be set as a plain one without `kXMP_DeleteExisting`.
    if ((merged & kCompositeMask) != (options & kCompositeMask)) {
        fail(ErrorId::BadXPath, "Requested and existing composite form mismatch");
    }
    // Starting afresh also removes the qualifiers, so an item's present language counts only if it
    // will survive.
    if (isLangItem(node)) verifyLangItem(merged, !startsAfresh && node.language());

    // The value is converted before anything is assigned, so a text that is refused leaves the
    // node untouched.
    node.value = value ? storableValueFor(node, *value) : std::string();
    node.options = merged;
    // Children go in every case, which is how setting no value empties a struct or an array.
    // Qualifiers stay unless the node starts afresh.
    node.children.clear();
    if (startsAfresh) node.qualifiers.clear();
}

void insertItem(XMP_Node& array, int64_t index, Value value, OptionBits options) {
    // Checked against the array here, because the item has no place in it yet when `SetNode` runs.
    // It can't have a language yet either.
    if (array.has(kXMP_PropArrayIsAltText)) verifyLangItem(options, false);
    OwnedNode item = makeNode(kArrayItemName);
    SetNode(*item, value, options);
    // `index` counts from 1 and may be one past the last item. The item goes in only when it is
    // complete, so a failure leaves the array as it was.
    array.children.insert(static_cast<size_t>(index - 1), std::move(item));
}

void DoSetArrayItem(XMP_Node& array, int32_t itemIndex, Value value, OptionBits options) {
    // The location flags only steer this method. They are split off so that they are neither
    // verified nor stored with the item.
    const OptionBits location = options & (kXMP_InsertBeforeItem | kXMP_InsertAfterItem);
    options = VerifySetOptions(options & ~location, value.has_value());
    // In 64 bits, adding 1 to the largest `itemIndex` can't overflow.
    const auto size = static_cast<int64_t>(array.children.size());
    const int64_t index = itemIndex == kXMP_ArrayLastItem ? size : itemIndex;

    if (index == size + 1 && (location & kXMP_InsertAfterItem)) {
        fail(ErrorId::BadIndex, "Can't insert before or after implicit new item");
    }
    // With three items, index 2 and `kXMP_InsertAfterItem` give 3, and the old third item moves
    // up. Without a location flag, 3 replaces the last item, 4 appends and 5 is refused.
    const int64_t target = location == kXMP_InsertAfterItem ? index + 1 : index;
    if (target < 1 || target > size + 1) fail(ErrorId::BadIndex, "Array index out of bounds");

    if (location != 0 || target > size) {
        insertItem(array, target, value, options);
    } else {
        SetNode(array.children[static_cast<size_t>(target - 1)], value, options);
    }
}

/// Calls `append` with the array, which is created if it is absent and `append` succeeds.
void appendTo(XMP_Node& tree, std::string_view schemaNS, std::string_view arrayName, OptionBits form, auto append) {
    form = VerifySetOptions(form, false);
    // The form describes the array alone, so flags that belong to other nodes are refused.
    if (form & ~kArrayFormMask) fail(ErrorId::BadOptions, "Only array form flags allowed for arrayOptions");
    const XMP_ExpandedXPath path = ExpandXPath(schemaNS, arrayName);
    // Only an absent array needs a form. One that exists keeps its own, and `form` is not compared
    // with it.
    if (form == 0 && !FindNode(tree, path)) {
        fail(ErrorId::BadOptions, "Explicit arrayOptions required to create new array");
    }
    TrialNode array(tree, path, form);
    if (!array.get()) fail(ErrorId::BadXPath, "Failure creating array node");
    // The path may lead to an existing property of another kind.
    verifyArray(*array.get());
    append(*array.get());
    array.commit();
}

}  // namespace

const XMP_Node* XMPMeta::GetProperty(Text schemaNS, Text propPath) const {
    return FindNode(tree, ExpandXPath(schemaNS, propPath));
}

const XMP_Node* XMPMeta::GetArrayItem(Text schemaNS, Text arrayName, int32_t itemIndex) const {
    if (itemIndex < 1 && itemIndex != kXMP_ArrayLastItem) {
        fail(ErrorId::BadXPath, "Array index must be larger than zero");
    }
    // The item is found by its path, so one past the end is absent and gives null, not an error.
    return GetProperty(schemaNS, ComposeArrayItemPath(schemaNS, arrayName, itemIndex));
}

const XMP_Node* XMPMeta::GetStructField(Text schemaNS, Text structName, Text fieldNS, Text fieldName) const {
    return GetProperty(schemaNS, ComposeStructFieldPath(schemaNS, structName, fieldNS, fieldName));
}

const XMP_Node* XMPMeta::GetQualifier(Text schemaNS, Text propName, Text qualNS, Text qualName) const {
    return GetProperty(schemaNS, ComposeQualifierPath(schemaNS, propName, qualNS, qualName));
}

std::optional<bool> XMPMeta::GetProperty_Bool(Text schemaNS, Text propPath) const {
    const XMP_Node* node = verifySimple(GetProperty(schemaNS, propPath));
    if (!node) return std::nullopt;
    return ConvertToBool(node->value);
}

std::optional<int64_t> XMPMeta::GetProperty_Int64(Text schemaNS, Text propPath) const {
    const XMP_Node* node = verifySimple(GetProperty(schemaNS, propPath));
    if (!node) return std::nullopt;
    // Spaces around the number are accepted here, whereas `GetProperty_Bool` passes the text on as
    // it stands.
    return ConvertToInt64(ascii::trim(node->value));
}

uint32_t XMPMeta::CountArrayItems(Text schemaNS, Text arrayName) const {
    const XMP_Node* array = GetProperty(schemaNS, arrayName);
    // An absent array counts as empty, but a property that is no array is an error.
    if (!array) return 0;
    verifyArray(*array);
    return static_cast<uint32_t>(array->children.size());
}

void XMPMeta::SetProperty(Text schemaNS, Text propPath, Value value, OptionBits options) {
    options = VerifySetOptions(options, value.has_value());
    TrialNode node(tree, ExpandXPath(schemaNS, propPath), options);
    if (!node.get()) fail(ErrorId::BadXPath, "Specified property does not exist");
    SetNode(*node.get(), value, options);
    // Keeps a node that was created for this call. If `SetNode` throws, this line is not reached.
    node.commit();
}

void XMPMeta::SetArrayItem(Text schemaNS, Text arrayName, int32_t itemIndex, Value value, OptionBits options) {
    XMP_Node* array = FindNode(tree, ExpandXPath(schemaNS, arrayName));
    // Unlike the append calls, this one never creates the array.
    if (!array) fail(ErrorId::BadXPath, "Specified array does not exist");
    verifyArray(*array);
    DoSetArrayItem(*array, itemIndex, value, options);
}

void XMPMeta::AppendArrayItem(Text schemaNS, Text arrayName, OptionBits arrayOptions, Value value, OptionBits options) {
    appendTo(tree, schemaNS, arrayName, arrayOptions, [&](XMP_Node& array) {
        // Inserting after the last item also works for an empty array: the index is 0 and the
        // target 1, which is where the first item goes.
        DoSetArrayItem(array, kXMP_ArrayLastItem, value, options | kXMP_InsertAfterItem);
    });
}

void XMPMeta::appendArrayItems(Text schemaNS, Text arrayName, OptionBits arrayOptions,
                               std::span<const std::string> values) {
    appendTo(tree, schemaNS, arrayName, arrayOptions, [&](XMP_Node& array) {
        // These items come without a language, so an alt-text array is checked once for all of
        // them. An empty list skips the check, yet an absent array is still created if a form is
        // given.
        if (!values.empty() && array.has(kXMP_PropArrayIsAltText)) verifyLangItem(0, false);
        XMP_Node checked;
        // The items gather in a separate node first. If the third text is refused, the first two
        // have not reached the array.
        for (const std::string& value : values) checked.children.append(makeNode(kArrayItemName, storableText(value)));
        array.children.appendAll(checked.children);
    });
}

void XMPMeta::SetStructField(Text schemaNS, Text structName, Text fieldNS, Text fieldName, Value value) {
    SetProperty(schemaNS, ComposeStructFieldPath(schemaNS, structName, fieldNS, fieldName), value);
}

void XMPMeta::SetQualifier(Text schemaNS, Text propName, Text qualNS, Text qualName, Value value, OptionBits options) {
    // The property has to be there already; setting a qualifier is no way to create its owner.
    if (!DoesPropertyExist(schemaNS, propName)) fail(ErrorId::BadXPath, "Specified property does not exist");
    SetProperty(schemaNS, ComposeQualifierPath(schemaNS, propName, qualNS, qualName), value, options);
}

void XMPMeta::DeleteProperty(Text schemaNS, Text propPath) {
    XMP_Node* node = FindNode(tree, ExpandXPath(schemaNS, propPath));
    if (!node) return;
    // Fetched now, because `node` is gone after the deletion and the parent is still needed.
    XMP_Node& parent = *node->parent;
    const bool isLanguage = node->has(kXMP_PropIsQualifier) && node->name == kLangName;
    // Without its language an item of an alt-text array would break the array's rule, so this is
    // checked before anything is removed.
    if (isLanguage && isLangItem(parent)) verifyLangItem(parent.options, false);
    DeleteSubtree(*node);
    // Losing its last property may leave a schema empty, and it should not stay behind.
    DeleteEmptySchema(parent);
}

void XMPMeta::DeleteArrayItem(Text schemaNS, Text arrayName, int32_t itemIndex) {
    // The items behind the deleted one move down by one, so a caller that deletes several should
    // go from the highest index down.
    DeleteProperty(schemaNS, ComposeArrayItemPath(schemaNS, arrayName, itemIndex));
}

void XMPMeta::DeleteStructField(Text schemaNS, Text structName, Text fieldNS, Text fieldName) {
    DeleteProperty(schemaNS, ComposeStructFieldPath(schemaNS, structName, fieldNS, fieldName));
}

void XMPMeta::DeleteQualifier(Text schemaNS, Text propName, Text qualNS, Text qualName) {
    DeleteProperty(schemaNS, ComposeQualifierPath(schemaNS, propName, qualNS, qualName));
}

}  // namespace qf::xmp
