// The engine as its clients use it. Each operation holds the object's lock throughout, refuses empty names, copies its
// results out and throws nothing, so any thread may call it on any object. `XMPMeta` says what the operations mean.

#pragma once

#include "xmp/core/meta.h"
#include "xmp/glue/result.h"

namespace qf::xmp {

using Text = std::string_view;

struct PropertyName {
    Text schemaNS;
    Text path;
};

struct FieldName {
    Text fieldNS;
    Text name;
};

struct Languages {
    /// May be empty.
    Text generic;
    Text specific;
};

struct Property {
    /// Empty for structs and arrays.
    std::string value;
    OptionBits options;
};

struct LocalizedText {
    std::string value;
    std::string language;
};

/// Whether a setter first takes away what is at its path. If the setter then fails, that comes back.
enum class Existing { keep, replace };

/// A getter's result; without a value when the property is absent.
template <class Value>
using Found = XMPGlueResult<std::optional<Value>>;

XMPGlueResult<bool> XMPGlue_Initialize();
/// Whether the namespace has the suggested prefix.
XMPGlueResult<bool> XMPGlue_RegisterNamespace(Text uri, Text suggestedPrefix);

XMPGlueResult<Ref<XMPMeta>> XMPGlue_CreateMeta();
XMPGlueResult<> XMPGlue_ParseFromBuffer(XMPMeta& meta, const char* buffer, uint32_t size);
/// A compact packet in UTF-8 with the default padding.
XMPGlueResult<std::string> XMPGlue_SerializeToBuffer(XMPMeta& meta);

Found<Property> XMPGlue_GetProperty(const XMPMeta& meta, PropertyName property);
Found<bool> XMPGlue_GetProperty_Bool(const XMPMeta& meta, PropertyName property);
Found<int64_t> XMPGlue_GetProperty_Int64(const XMPMeta& meta, PropertyName property);
XMPGlueResult<> XMPGlue_SetProperty(XMPMeta& meta, PropertyName property, Text value,
                                    Existing existing = Existing::keep);
XMPGlueResult<> XMPGlue_DeleteProperty(XMPMeta& meta, PropertyName property);

Found<Property> XMPGlue_GetArrayItem(const XMPMeta& meta, PropertyName array, int32_t index);
XMPGlueResult<uint32_t> XMPGlue_CountArrayItems(const XMPMeta& meta, PropertyName array);
XMPGlueResult<> XMPGlue_SetArrayItem(XMPMeta& meta, PropertyName array, int32_t index, Text value);
XMPGlueResult<> XMPGlue_AppendArrayItem(XMPMeta& meta, PropertyName array, OptionBits arrayOptions,
                                        XMPMeta::Value value, OptionBits itemOptions);
XMPGlueResult<> XMPGlue_DeleteArrayItem(XMPMeta& meta, PropertyName array, int32_t index);
/// Replaces the property, whatever it is, with an array of that form.
XMPGlueResult<> XMPGlue_SetArray(XMPMeta& meta, PropertyName property, OptionBits form,
                                 std::span<const std::string> values);

Found<Property> XMPGlue_GetStructField(const XMPMeta& meta, PropertyName structure, FieldName field);
XMPGlueResult<> XMPGlue_SetStructField(XMPMeta& meta, PropertyName structure, FieldName field, Text value,
                                       Existing existing = Existing::keep);
/// `Existing::replace` deletes the whole property, once the names have passed their checks.
XMPGlueResult<> XMPGlue_DeleteStructField(XMPMeta& meta, PropertyName structure, FieldName field,
                                          Existing existing = Existing::keep);

Found<LocalizedText> XMPGlue_GetLocalizedText(const XMPMeta& meta, PropertyName altText, Languages languages);
XMPGlueResult<> XMPGlue_SetLocalizedText(XMPMeta& meta, PropertyName altText, Languages languages, Text value,
                                         Existing existing = Existing::keep);
/// `Existing::replace` deletes the whole property, once the names have passed their checks.
XMPGlueResult<> XMPGlue_DeleteLocalizedText(XMPMeta& meta, PropertyName altText, Languages languages,
                                            Existing existing = Existing::keep);

XMPGlueResult<std::string> XMPGlue_ComposeArrayItemPath(PropertyName array, int32_t index);
XMPGlueResult<std::string> XMPGlue_ComposeStructFieldPath(PropertyName structure, FieldName field);

XMPGlueResult<std::string> XMPGlue_ConvertFromBool(bool value);
XMPGlueResult<std::string> XMPGlue_ConvertFromInt64(int64_t value);
XMPGlueResult<bool> XMPGlue_ConvertToBool(Text text);
XMPGlueResult<int64_t> XMPGlue_ConvertToInt64(Text text);

}  // namespace qf::xmp
