/*
 * Wraps the engine's operations for clients: each one checks its names, does its work on the core
 * and hands back a result object. Operations on an `XMPMeta` run through `reading` or `writing`,
 * which hold its lock around the whole of the work; the others need no object and go straight to
 * `recorded`. Setters that may replace a property share `setInPlaceOf`, which brings the old one
 * back if the new one cannot be set. The checks run inside the recorded work, so that their
 * failures end up in the result too.
 */
#include "xmp/glue/glue.h"

#include "xmp/core/aliases.h"
#include "xmp/core/conversions.h"
#include "xmp/core/initialize.h"
#include "xmp/core/lookup.h"
#include "xmp/core/namespace_table.h"

namespace qf::xmp {

namespace {

// The result type follows from what `work` returns, so a lambda's return type must match the
// declared result of the function around it.
auto recorded(auto work) {
    return XMPGlueResult<decltype(work())>::of(work);
}

// The guard outlives the call to `recorded`, so the result is complete before the lock is
// released. Work must therefore return copies, not pointers or views into the tree.
auto reading(const XMPMeta& meta, auto work) {
    const ReadGuard guard(meta.lock);
    return recorded(work);
}

// Work calls the object's own methods and not other XMPGlue functions, which would ask for the
// same lock again.
auto writing(XMPMeta& meta, auto work) {
    const WriteGuard guard(meta.lock);
    return recorded(work);
}

void require(Text text, ErrorId id, const char* complaint) {
    if (text.empty()) fail(id, complaint);
}

// The schema is checked first, so a name with both parts empty is reported as `BadSchema`.
void checkProperty(PropertyName property, const char* complaint = "Empty property name") {
    require(property.schemaNS, ErrorId::BadSchema, "Empty schema namespace URI");
    require(property.path, ErrorId::BadXPath, complaint);
}

void checkArray(PropertyName array) {
    checkProperty(array, "Empty array name");
}

void checkAltText(PropertyName altText, Languages languages) {
    checkArray(altText);
    require(languages.specific, ErrorId::BadParam, "Empty specific language");
}

// Checks all four names before composing. The path that comes back belongs with the struct's
// schema, not with the field's namespace.
std::string fieldPath(PropertyName structure, FieldName field) {
    checkProperty(structure, "Empty struct name");
    require(field.fieldNS, ErrorId::BadSchema, "Empty field namespace URI");
    require(field.name, ErrorId::BadXPath, "Empty field name");
    return ComposeStructFieldPath(structure.schemaNS, structure.path, field.fieldNS, field.name);
}

// An absent node becomes an empty optional, which keeps it apart from a property whose value is
// empty.
std::optional<Property> copyOf(const XMP_Node* node) {
    if (!node) return std::nullopt;
    return Property{node->value, node->options};
}

/// A declaration that XML does not allow would make the whole packet unreadable.
void checkDeclarable(Text uri) {
    constexpr Text kDeclarationNamespace = "http://www.w3.org/2000/xmlns/";
    // A URI that `storableText` would change is refused, not registered in its changed form.
    if (uri == kDeclarationNamespace || storableText(uri) != uri) fail(ErrorId::BadSchema, "Bad namespace URI");
}

/// Whether the path, or the alias that it consists of, ends in an item's position.
bool endsInPosition(const XMP_ExpandedXPath& path) {
    // A top-level alias is a single name, yet it may stand for an array item; only the path behind
    // it shows that.
    const XMP_ExpandedXPath* actual = isTopLevel(path) ? findAlias(path.back().text) : nullptr;
    const XPathStepKind kind = (actual ? *actual : path).back().kind;
    return kind == kXMP_ArrayIndexStep || kind == kXMP_ArrayLastStep;
}

/// Runs a setter that makes the property a node of that form, with the old node out of its way if that is asked for.
void setInPlaceOf(XMPMeta& meta, PropertyName property, Existing existing, OptionBits form, auto set) {
    // `form` holds the options for the placeholder that keeps an item's position, so that the
    // setter meets a node of the kind it is about to fill.
    if (existing == Existing::keep) return set();
    // Say the path is item 2 of a, b, c. Taking b out altogether would leave a, c, and the setter
    // would overwrite c. With a placeholder in b's position the setter fills that instead. Paths
    // that do not end in a position need none, and the old node just goes.
    const XMP_ExpandedXPath path = ExpandXPath(property.schemaNS, property.path);
    XMP_Node* old = FindNode(meta.tree, path);
    if (!old) return set();

    // An item keeps its place, or the setter would find the neighbour there and overwrite that.
    TrialRemoval removal(*old, endsInPosition(path) ? makeNode(kArrayItemName, {}, form) : nullptr);
    set();
    // Reached only when the setter succeeded. If it fails, `removal` is destroyed uncommitted and
    // the old node returns.
    removal.commit();
}

}  // namespace

XMPGlueResult<bool> XMPGlue_Initialize() {
    return recorded(Initialize);
}

XMPGlueResult<bool> XMPGlue_RegisterNamespace(Text uri, Text suggestedPrefix) {
    return recorded([&] {
        require(uri, ErrorId::BadSchema, "Empty namespace URI");
        require(suggestedPrefix, ErrorId::BadSchema, "Empty suggested prefix");
        checkDeclarable(uri);
        // Getting another prefix than the suggested one is no error; the result then holds false.
        return registeredNamespaces().Define(uri, suggestedPrefix).isSuggested;
    });
}

// Nobody else can know the new object yet, so there is no lock to take.
XMPGlueResult<Ref<XMPMeta>> XMPGlue_CreateMeta() {
    return recorded([] { return makeRef<XMPMeta>(); });
}

XMPGlueResult<> XMPGlue_ParseFromBuffer(XMPMeta& meta, const char* buffer, uint32_t size) {
    return writing(meta, [&] { meta.ParseFromBuffer(buffer, size); });
}

// Goes through `writing` on an object that is not const, although it only hands out text. Treat it
// as an operation that may change the object, and do not move it to `reading` without checking
// what the core method does.
XMPGlueResult<std::string> XMPGlue_SerializeToBuffer(XMPMeta& meta) {
    return writing(meta, [&] { return meta.SerializeToBuffer({kCompactLayout}); });
}

Found<Property> XMPGlue_GetProperty(const XMPMeta& meta, PropertyName property) {
    return reading(meta, [&] {
        checkProperty(property);
        return copyOf(meta.GetProperty(property.schemaNS, property.path));
    });
}

Found<bool> XMPGlue_GetProperty_Bool(const XMPMeta& meta, PropertyName property) {
    return reading(meta, [&] {
        checkProperty(property);
        return meta.GetProperty_Bool(property.schemaNS, property.path);
    });
}

Found<int64_t> XMPGlue_GetProperty_Int64(const XMPMeta& meta, PropertyName property) {
    return reading(meta, [&] {
        checkProperty(property);
        return meta.GetProperty_Int64(property.schemaNS, property.path);
    });
}

XMPGlueResult<> XMPGlue_SetProperty(XMPMeta& meta, PropertyName property, Text value, Existing existing) {
    return writing(meta, [&] {
        checkProperty(property);
        // Form 0 sets no option bits, as suits a plain value.
        setInPlaceOf(meta, property, existing, 0, [&] { meta.SetProperty(property.schemaNS, property.path, value); });
    });
}

XMPGlueResult<> XMPGlue_DeleteProperty(XMPMeta& meta, PropertyName property) {
    return writing(meta, [&] {
        checkProperty(property);
        meta.DeleteProperty(property.schemaNS, property.path);
    });
}

Found<Property> XMPGlue_GetArrayItem(const XMPMeta& meta, PropertyName array, int32_t index) {
    return reading(meta, [&] {
        checkArray(array);
        // The index is passed on as it is; this layer checks names only.
        return copyOf(meta.GetArrayItem(array.schemaNS, array.path, index));
    });
}

XMPGlueResult<uint32_t> XMPGlue_CountArrayItems(const XMPMeta& meta, PropertyName array) {
    return reading(meta, [&] {
        checkArray(array);
        return meta.CountArrayItems(array.schemaNS, array.path);
    });
}

XMPGlueResult<> XMPGlue_SetArrayItem(XMPMeta& meta, PropertyName array, int32_t index, Text value) {
    return writing(meta, [&] {
        checkArray(array);
        meta.SetArrayItem(array.schemaNS, array.path, index, value);
    });
}

XMPGlueResult<> XMPGlue_AppendArrayItem(XMPMeta& meta, PropertyName array, OptionBits arrayOptions,
                                        XMPMeta::Value value, OptionBits itemOptions) {
    return writing(meta, [&] {
        checkArray(array);
        meta.AppendArrayItem(array.schemaNS, array.path, arrayOptions, value, itemOptions);
    });
}

XMPGlueResult<> XMPGlue_DeleteArrayItem(XMPMeta& meta, PropertyName array, int32_t index) {
    return writing(meta, [&] {
        checkArray(array);
        meta.DeleteArrayItem(array.schemaNS, array.path, index);
    });
}

XMPGlueResult<> XMPGlue_SetArray(XMPMeta& meta, PropertyName property, OptionBits form,
                                 std::span<const std::string> values) {
    return writing(meta, [&] {
        checkProperty(property);
        // `VerifySetOptions` runs while the arguments are evaluated, before anything is removed,
        // so a form that it refuses leaves the old property untouched.
        setInPlaceOf(meta, property, Existing::replace, VerifySetOptions(form, false),
                     [&] { meta.appendArrayItems(property.schemaNS, property.path, form, values); });
    });
}

Found<Property> XMPGlue_GetStructField(const XMPMeta& meta, PropertyName structure, FieldName field) {
    return reading(meta, [&] { return copyOf(meta.GetProperty(structure.schemaNS, fieldPath(structure, field))); });
}

XMPGlueResult<> XMPGlue_SetStructField(XMPMeta& meta, PropertyName structure, FieldName field, Text value,
                                       Existing existing) {
    return writing(meta, [&] {
        // Composed before anything is removed, so bad names leave the struct as it was.
        const std::string path = fieldPath(structure, field);
        // What gets replaced is the struct, not just the field. Setting field a of a struct with a
        // and b leaves a alone under `Existing::replace`, whereas `Existing::keep` removes nothing
        // first.
        setInPlaceOf(meta, structure, existing, kXMP_PropValueIsStruct,
                     [&] { meta.SetProperty(structure.schemaNS, path, value); });
    });
}

XMPGlueResult<> XMPGlue_DeleteStructField(XMPMeta& meta, PropertyName structure, FieldName field, Existing existing) {
    return writing(meta, [&] {
        // Needed even when the whole struct is to go, because composing the path is what checks
        // the names. It is a named local because the conditional below yields a view of it.
        const std::string path = fieldPath(structure, field);
        meta.DeleteProperty(structure.schemaNS, existing == Existing::replace ? structure.path : path);
    });
}

Found<LocalizedText> XMPGlue_GetLocalizedText(const XMPMeta& meta, PropertyName altText, Languages languages) {
    // The return type is spelled out because the two returns, `std::nullopt` and a
    // `LocalizedText`, would not deduce to one type.
    return reading(meta, [&]() -> std::optional<LocalizedText> {
        checkAltText(altText, languages);
        const auto* item = meta.GetLocalizedText(altText.schemaNS, altText.path, languages.generic, languages.specific);
        if (!item) return std::nullopt;
        // The language goes out with the text, so the caller learns which item was picked. The
        // dereference relies on every item found here having a language.
        return LocalizedText{item->value, *item->language()};
    });
}

XMPGlueResult<> XMPGlue_SetLocalizedText(XMPMeta& meta, PropertyName altText, Languages languages, Text value,
                                         Existing existing) {
    return writing(meta, [&] {
        checkAltText(altText, languages);
        // With `Existing::replace` the texts in all languages go, and only what this call sets
        // remains.
        setInPlaceOf(meta, altText, existing, kAlternateArray, [&] {
            meta.SetLocalizedText(altText.schemaNS, altText.path, languages.generic, languages.specific, value);
        });
    });
}

XMPGlueResult<> XMPGlue_DeleteLocalizedText(XMPMeta& meta, PropertyName altText, Languages languages,
                                            Existing existing) {
    return writing(meta, [&] {
        checkAltText(altText, languages);
        if (existing == Existing::replace) return meta.DeleteProperty(altText.schemaNS, altText.path);
        meta.DeleteLocalizedText(altText.schemaNS, altText.path, languages.generic, languages.specific);
    });
}

// Works on names alone, so a path can be composed for an item that does not exist.
XMPGlueResult<std::string> XMPGlue_ComposeArrayItemPath(PropertyName array, int32_t index) {
    return recorded([&] {
        checkArray(array);
        return ComposeArrayItemPath(array.schemaNS, array.path, index);
    });
}

XMPGlueResult<std::string> XMPGlue_ComposeStructFieldPath(PropertyName structure, FieldName field) {
    return recorded([&] { return fieldPath(structure, field); });
}

XMPGlueResult<std::string> XMPGlue_ConvertFromBool(bool value) {
    // XMP writes its Booleans with a capital letter.
    return recorded([&] { return std::string(value ? "True" : "False"); });
}

XMPGlueResult<std::string> XMPGlue_ConvertFromInt64(int64_t value) {
    return recorded([&] { return ConvertFromInt64(value); });
}

XMPGlueResult<bool> XMPGlue_ConvertToBool(Text text) {
    return recorded([&] {
        require(text, ErrorId::BadParam, "Empty string value");
        return ConvertToBool(text);
    });
}

XMPGlueResult<int64_t> XMPGlue_ConvertToInt64(Text text) {
    return recorded([&] {
        // An empty text is an error here and never reads as zero.
        require(text, ErrorId::BadParam, "Empty string value");
        return ConvertToInt64(text);
    });
}

}  // namespace qf::xmp
