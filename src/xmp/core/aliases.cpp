/*
 * Keeps the map from old property names to the paths of the properties they stand for.
 * RegisterStandardAliases feeds the table through RegisterAlias, which expands both names, adds a
 * step for an array item where one is wanted, and stores the path under the alias's qualified
 * name. findAlias then looks names up by that same key.
 */
#include "xmp/core/aliases.h"

#include <map>

#include "xmp/core/error.h"
#include "xmp/core/standard_namespaces.h"

namespace qf::xmp {

namespace {

constexpr OptionBits kWhole = 0;
constexpr OptionBits kFirstItem = kXMP_PropArrayIsOrdered;
constexpr OptionBits kDefaultItem = kXMP_PropArrayIsAltText;

struct StandardAlias {
    std::string_view alias;
    std::string_view actual;
    OptionBits form;
};

// Two aliases may share a property but not its form: "xmp:Authors" is all of dc:creator,
// "xmp:Author" its first item. No actual name here is also an alias, so the order of the rows does
// not matter.
constexpr StandardAlias kStandardAliases[] = {
    {"xmp:Author", "dc:creator", kFirstItem},
    {"xmp:Authors", "dc:creator", kWhole},
    {"xmp:Description", "dc:description", kWhole},
    {"xmp:Format", "dc:format", kWhole},
    {"xmp:Keywords", "dc:subject", kWhole},
    {"xmp:Locale", "dc:language", kWhole},
    {"xmp:Title", "dc:title", kWhole},
    {"xmpRights:Copyright", "dc:rights", kWhole},
    {"pdf:Author", "dc:creator", kFirstItem},
    {"pdf:BaseURL", "xmp:BaseURL", kWhole},
    {"pdf:CreationDate", "xmp:CreateDate", kWhole},
    {"pdf:Creator", "xmp:CreatorTool", kWhole},
    {"pdf:ModDate", "xmp:ModifyDate", kWhole},
    {"pdf:Subject", "dc:description", kDefaultItem},
    {"pdf:Title", "dc:title", kDefaultItem},
    {"vxEdit:Author", "dc:creator", kFirstItem},
    {"vxEdit:Caption", "dc:description", kDefaultItem},
    {"vxEdit:Copyright", "dc:rights", kDefaultItem},
    {"vxEdit:Keywords", "dc:subject", kWhole},
    {"vxEdit:Marked", "xmpRights:Marked", kWhole},
    {"vxEdit:Title", "dc:title", kDefaultItem},
    {"vxEdit:WebStatement", "xmpRights:WebStatement", kWhole},
    {"tiff:Artist", "dc:creator", kFirstItem},
    {"tiff:Copyright", "dc:rights", kWhole},
    {"tiff:DateTime", "xmp:ModifyDate", kWhole},
    {"exif:DateTimeDigitized", "xmp:CreateDate", kWhole},
    {"tiff:ImageDescription", "dc:description", kDefaultItem},
    {"tiff:Software", "xmp:CreatorTool", kWhole},
    {"png:Author", "dc:creator", kFirstItem},
    {"png:Copyright", "dc:rights", kDefaultItem},
    {"png:CreationTime", "xmp:CreateDate", kWhole},
    {"png:Description", "dc:description", kDefaultItem},
    {"png:ModificationTime", "xmp:ModifyDate", kWhole},
    {"png:Software", "xmp:CreatorTool", kWhole},
    {"png:Title", "dc:title", kDefaultItem},
};

auto& aliasMap() {
    // Never destroyed, and map nodes do not move, so a pointer from findAlias stays good while
    // more aliases are added.
    static auto& map = *new std::map<std::string, XMP_ExpandedXPath, std::less<>>;
    return map;
}

void addItemStep(XMP_ExpandedXPath& actual, OptionBits arrayForm) {
    if (arrayForm & ~kArrayFormMask) fail(ErrorId::BadOptions, "Only array form flags are allowed");
    // The form is kept on the property step, where RegisterAlias compares it when the same alias
    // comes again.
    actual[kPropertyStep].arrayForm = arrayForm;
    // Alternative text is picked by language, any other array by position. "pdf:Title" thus leads
    // to the x-default item of dc:title, and "pdf:Author" to dc:creator[1].
    if (arrayForm & kXMP_PropArrayIsAltText) {
        actual.push_back({kXMP_QualSelectorStep, R"([?xml:lang="x-default"])"});
    } else {
        actual.push_back({kXMP_ArrayIndexStep, "[1]"});
    }
}

std::string_view namespaceOf(std::string_view standardName) {
    // For "pdf:Title" the prefix looked up is "pdf".
    return standardURI(standardName.substr(0, standardName.find(':')));
}

}  // namespace

const XMP_ExpandedXPath* findAlias(std::string_view qualifiedName) {
    const auto found = aliasMap().find(qualifiedName);
    return found == aliasMap().end() ? nullptr : &found->second;
}

void RegisterAlias(std::string_view aliasNS, std::string_view aliasProp, std::string_view actualNS,
                   std::string_view actualProp, OptionBits arrayForm) {
    const XMP_ExpandedXPath alias = ExpandXPath(aliasNS, aliasProp);
    XMP_ExpandedXPath actual = ExpandXPath(actualNS, actualProp);
    // Only one property name on each side is allowed, because the map's key and the later
    // comparison use the property step alone.
    if (!isTopLevel(alias) || !isTopLevel(actual)) {
        fail(ErrorId::BadXPath, "Alias and actual property names must be simple");
    }
    // Done before the form is used, so that the form stored and the form compared below are both
    // the verified one.
    arrayForm = VerifySetOptions(arrayForm, false);
    if (arrayForm != 0) addItemStep(actual, arrayForm);

    // The array form decides the item step, so two paths that agree in form and name are the same.
    const XPathStepInfo& known = aliasMap().try_emplace(alias[kPropertyStep].text, actual).first->second[kPropertyStep];
    if (known.arrayForm != arrayForm) fail(ErrorId::BadParam, "Mismatch with existing alias array form");
    if (known.text != actual[kPropertyStep].text) fail(ErrorId::BadParam, "Mismatch with existing actual name");
}

void RegisterStandardAliases() {
    for (const auto& [alias, actual, form] : kStandardAliases) {
        RegisterAlias(namespaceOf(alias), alias, namespaceOf(actual), actual, form);
    }
}

}  // namespace qf::xmp
