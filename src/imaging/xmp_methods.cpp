/*
 * Translates between Lua arguments and the XMP glue calls. A property's namespace and name come
 * from indexes 2 and 3, and what follows depends on the method. Setters that write a value, a
 * field or a localized text first look at the form of the existing property, to decide whether the
 * glue may keep it or must replace it. Glue failures leave as exceptions through `orThrow`, so a
 * method returns normally only on success.
 */
#include "imaging/xmp_methods.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "core/lua/ks_data.h"
#include "xmp/core/languages.h"
#include "xmp/glue/glue.h"

namespace qf::imaging {

using namespace xmp;

namespace {

// The values must match the numbers in `kValueTypeRows`, since `checkValueType` casts one to the
// other.
enum class ValueType { string, boolean, integer };

constexpr HxNamedInteger kValueTypeRows[] = {{"string", 0}, {"boolean", 1}, {"integer", 2}, {}};
constexpr HxNamedIntegerTable kValueTypes = {"XMP Property Types", kValueTypeRows};

// The host's readers end each text at its first zero byte.

PropertyName checkPropertyName(lua_State* L) {
    // A braced list is evaluated from left to right, so a bad namespace is reported before a bad
    // name.
    return {HxLua_checkString(L, 2), HxLua_checkString(L, 3)};
}

FieldName checkFieldName(lua_State* L) {
    return {HxLua_checkString(L, 4), HxLua_checkString(L, 5)};
}

Languages checkLanguages(lua_State* L) {
    // Both languages are optional: a missing generic one becomes an empty text, a missing specific
    // one the default language.
    const char* generic = HxLua_optString(L, 4, "");
    const char* specific = HxLua_optString(L, 5, nullptr);
    return {generic, specific ? specific : kDefaultLanguage};
}

ValueType checkValueType(lua_State* L, int index) {
    // Without an argument the type is 0, a string.
    return static_cast<ValueType>(HxLua_optNamedInteger(L, index, &kValueTypes, 0));
}

OptionBits checkArrayForm(lua_State* L, int index) {
    // True asks for an unordered array; false or nothing asks for an ordered one.
    return HxLua_optBoolean(L, index, false) ? kUnorderedArray : kOrderedArray;
}

/// The shortest decimal that reads back as `number`, without an exponent.
std::string numberText(double number) {
    // The range check covers fractions as well, so a number whose whole part does not fit 64 bits
    // is refused.
    const auto whole = truncateTo<int64_t>(number);
    if (!whole) fail(ErrorId::BadValue, "Number is out of range");
    // A whole number takes the integer route, so 3.0 is written as the integer 3.
    if (std::trunc(number) == number) return XMPGlue_ConvertFromInt64(*whole).orThrow();

    // The longest texts come from the tiniest fractions: a sign, "0." and about 324 digits. The
    // buffer holds them, so the result of `to_chars` needs no check.
    constexpr size_t kLongestFraction = 400;
    char text[kLongestFraction];
    return {text, std::to_chars(text, std::end(text), number, std::chars_format::fixed).ptr};
}

std::string valueText(lua_State* L, int index) {
    // The switch goes by the actual type, because `lua_isstring` would also accept a number. The
    // setters deal with nil before they call this.
    switch (lua_type(L, index)) {
        case LUA_TBOOLEAN: return XMPGlue_ConvertFromBool(lua_toboolean(L, index)).orThrow();
        case LUA_TNUMBER: return numberText(lua_tonumber(L, index));
        case LUA_TSTRING: return lua_tostring(L, index);
        default: fail(ErrorId::BadValue, "Bad lua type");
    }
}

// Copies the whole list before the caller changes the tree, so a bad element halfway leaves the
// property as it was.
std::vector<std::string> listTexts(lua_State* L, int index) {
    constexpr const char* kNotStrings = "values are not all strings";
    if (!lua_istable(L, index)) fail(ErrorId::BadValue, kNotStrings);
    std::vector<std::string> texts;
    for (int i = 1, count = static_cast<int>(lua_objlen(L, index)); i <= count; ++i) {
        lua_rawgeti(L, index, i);
        // Numbers pass this test too: {"a", 5} gives the texts "a" and "5". The conversion changes
        // only the copy on the stack, not the table.
        if (!lua_isstring(L, -1)) fail(ErrorId::BadValue, kNotStrings);
        texts.emplace_back(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    if (texts.empty()) fail(ErrorId::BadValue, "array must have at least one string");
    return texts;
}

/// A setter replaces a property whose options, of those in `mask`, are not the ones that it needs.
Existing unlessOfForm(const XMPMeta& meta, PropertyName name, OptionBits mask, OptionBits needed) {
    // With `kCompositeMask` and 0, an existing array or struct is replaced and a simple value is
    // kept. With the struct flag as both mask and need, anything but a struct is replaced. A
    // missing property counts as `keep`.
    const std::optional<Property> property = XMPGlue_GetProperty(meta, name).orThrow();
    return property && (property->options & mask) != needed ? Existing::replace : Existing::keep;
}

int deleteProperty(XMPMeta& meta, PropertyName name, lua_State* L) {
    XMPGlue_DeleteProperty(meta, name).orThrow();
    return lua::results(L, true);
}

}  // namespace

// The type at index 4 picks the glue call. Only the string form reads the property with its
// options and can tell a missing one apart here.
int get_L(XMPMeta& meta, lua_State* L) {
    const PropertyName name = checkPropertyName(L);
    const ValueType type = checkValueType(L, 4);
    if (type == ValueType::boolean) return lua::results(L, XMPGlue_GetProperty_Bool(meta, name).orThrow());
    if (type == ValueType::integer) return lua::results(L, XMPGlue_GetProperty_Int64(meta, name).orThrow());
    const std::optional<Property> property = XMPGlue_GetProperty(meta, name).orThrow();
    return property ? lua::results(L, property->value) : lua::results(L, nullptr);
}

int set_L(XMPMeta& meta, lua_State* L) {
    const PropertyName name = checkPropertyName(L);
    // Nil deletes, and so does leaving the value out. This comes before `valueText`, which would
    // refuse nil.
    if (lua_isnoneornil(L, 4)) return deleteProperty(meta, name, L);
    const Existing existing = unlessOfForm(meta, name, kCompositeMask, 0);
    XMPGlue_SetProperty(meta, name, valueText(L, 4), existing).orThrow();
    return lua::results(L, true);
}

int getStruct_L(XMPMeta& meta, lua_State* L) {
    const PropertyName name = checkPropertyName(L);
    const FieldName fieldName = checkFieldName(L);
    const ValueType type = checkValueType(L, 6);
    const std::optional<Property> field = XMPGlue_GetStructField(meta, name, fieldName).orThrow();
    // A missing field is answered before any conversion, so the converters see only text that is
    // really there.
    if (!field) return lua::results(L, nullptr);
    if (type == ValueType::boolean) return lua::results(L, XMPGlue_ConvertToBool(field->value).orThrow());
    if (type == ValueType::integer) return lua::results(L, XMPGlue_ConvertToInt64(field->value).orThrow());
    return lua::results(L, field->value);
}

int setStruct_L(XMPMeta& meta, lua_State* L) {
    const PropertyName name = checkPropertyName(L);
    const FieldName field = checkFieldName(L);
    // The form is looked up for deletion as well, because the glue takes `existing` in both cases.
    const Existing existing = unlessOfForm(meta, name, kXMP_PropValueIsStruct, kXMP_PropValueIsStruct);
    if (lua_isnoneornil(L, 6)) {
        XMPGlue_DeleteStructField(meta, name, field, existing).orThrow();
    } else {
        XMPGlue_SetStructField(meta, name, field, valueText(L, 6), existing).orThrow();
    }
    return lua::results(L, true);
}

int getLocalizedText_L(XMPMeta& meta, lua_State* L) {
    const PropertyName name = checkPropertyName(L);
    const std::optional<LocalizedText> text = XMPGlue_GetLocalizedText(meta, name, checkLanguages(L)).orThrow();
    // Gives two results either way, so a caller can always unpack a value and the language it was
    // found in.
    return text ? lua::results(L, text->value, text->language) : lua::results(L, nullptr, nullptr);
}

int setLocalizedText_L(XMPMeta& meta, lua_State* L) {
    const PropertyName name = checkPropertyName(L);
    const Languages languages = checkLanguages(L);
    // Localized texts live in an alternate array; a property of any other form is to be replaced.
    const Existing existing = unlessOfForm(meta, name, kXMP_PropArrayIsAlternate, kXMP_PropArrayIsAlternate);
    if (lua_isnoneornil(L, 6)) {
        XMPGlue_DeleteLocalizedText(meta, name, languages, existing).orThrow();
    } else {
        XMPGlue_SetLocalizedText(meta, name, languages, HxLua_checkString(L, 6), existing).orThrow();
    }
    return lua::results(L, true);
}

// Gives a list whatever the property holds, short of a struct: an array becomes its items in
// order, and a simple value becomes a list of one.
int getStringList_L(XMPMeta& meta, lua_State* L) {
    const PropertyName name = checkPropertyName(L);
    const std::optional<Property> property = XMPGlue_GetProperty(meta, name).orThrow();
    if (!property) return lua::results(L, nullptr);
    if (property->options & kXMP_PropValueIsStruct) fail(ErrorId::BadXPath, "cannot read list from struct");

    lua_newtable(L);
    const auto store = [L](int index, const Property& item) {
        lua::push(L, item.value);
        // The new value is on top, so the table is at -2. Storing pops the value and leaves the
        // table there for the next item.
        lua_rawseti(L, -2, index);
    };
    if (property->options & kXMP_PropValueIsArray) {
        // XMP arrays count from 1 as Lua does, so the index serves both. The first index without
        // an item ends the loop, and an empty array gives an empty table.
        for (int index = 1; const auto item = XMPGlue_GetArrayItem(meta, name, index).orThrow(); ++index) {
            store(index, *item);
        }
    } else {
        store(1, *property);
    }
    return 1;
}

int setStringList_L(XMPMeta& meta, lua_State* L) {
    const PropertyName name = checkPropertyName(L);
    // Read before the nil test, so a wrong type at index 5 is an error even when the property is
    // only to be deleted.
    const OptionBits form = checkArrayForm(L, 5);
    if (lua_isnoneornil(L, 4)) return deleteProperty(meta, name, L);
    XMPGlue_SetArray(meta, name, form, listTexts(L, 4)).orThrow();
    return lua::results(L, true);
}

// Works from the names alone and ignores the tree, but is still called on an object like the other
// methods.
int composeArrayItemPath_L(XMPMeta&, lua_State* L) {
    const PropertyName name = checkPropertyName(L);
    return lua::results(L, XMPGlue_ComposeArrayItemPath(name, lua::checkInteger<int32_t>(L, 4)).orThrow());
}

int composeStructFieldPath_L(XMPMeta&, lua_State* L) {
    const PropertyName name = checkPropertyName(L);
    return lua::results(L, XMPGlue_ComposeStructFieldPath(name, checkFieldName(L)).orThrow());
}

int countArrayItems_L(XMPMeta& meta, lua_State* L) {
    return lua::results(L, XMPGlue_CountArrayItems(meta, checkPropertyName(L)).orThrow());
}

int appendArrayItem_L(XMPMeta& meta, lua_State* L) {
    const PropertyName name = checkPropertyName(L);
    // Nil and an empty string differ: nil appends an item with no value, as a struct needs, while
    // "" is a value.
    const char* value = HxLua_optString(L, 4, nullptr);
    const OptionBits form = checkArrayForm(L, 5);
    const OptionBits itemOptions = HxLua_optBoolean(L, 6, false) ? kXMP_PropValueIsStruct : 0;
    XMPGlue_AppendArrayItem(meta, name, form, value ? XMPMeta::Value(value) : std::nullopt, itemOptions).orThrow();
    // Success gives no results here, not true; only a failure puts false first.
    return 0;
}

int deleteArrayItem_L(XMPMeta& meta, lua_State* L) {
    const PropertyName name = checkPropertyName(L);
    XMPGlue_DeleteArrayItem(meta, name, lua::checkInteger<int32_t>(L, 4)).orThrow();
    return 0;
}

int hasProperty_L(XMPMeta& meta, lua_State* L) {
    // True for a property of any form, including an array or a struct.
    return lua::results(L, XMPGlue_GetProperty(meta, checkPropertyName(L)).orThrow().has_value());
}

int serialize_L(XMPMeta& meta, lua_State* L) {
    // The result is a data object, not a Lua string.
    lua::pushData(L, asBytes(XMPGlue_SerializeToBuffer(meta).orThrow()));
    return 1;
}

}  // namespace qf::imaging
