/*
 * Brings language tags to one form, and builds, finds and checks the array items that carry them.
 * Comparisons are exact, so a tag must have been through NormalizeLangValue before it is looked up
 * among normalized ones.
 */
#include "xmp/core/languages.h"

#include "base/ascii.h"
#include "xmp/core/error.h"

namespace qf::xmp {

std::string NormalizeLangValue(std::string_view language) {
    constexpr size_t kRegionLength = 2;
    std::string normal = ascii::toLower(language);
    const size_t dash = normal.find('-');
    if (dash == std::string::npos) return normal;
    // Without a second dash, find returns npos and the minimum is the length. For en-us that gives
    // 5 - 3 = 2, hence en-US; in zh-hant-tw the second subtag has four letters and stays in lower
    // case.
    const size_t end = std::min(normal.find('-', dash + 1), normal.size());
    if (end - (dash + 1) == kRegionLength) {
        for (size_t i = dash + 1; i < end; ++i) normal[i] = ascii::toUpper(normal[i]);
    }
    return normal;
}

void NormalizeLangArray(XMP_Node& array) {
    for (size_t i = 0; i < array.children.size(); ++i) {
        const std::string* language = array.children[i].language();
        if (!language) fail(ErrorId::BadXMP, "AltText array items must have an xml:lang qualifier");
        // The walk ends here, so items behind the default one are not checked. The former first
        // item takes the place at i.
        if (*language == kDefaultLanguage) return array.children.swap(0, i);
    }
}

XMP_Node* LookupLangItem(const XMP_Node& array, std::string_view language) {
    if (!array.isArray()) fail(ErrorId::BadXPath, "Language item must be used on array");
    for (const OwnedNode& item : array.children) {
        if (hasLanguage(*item, language)) return item.get();
    }
    return nullptr;
}

bool hasLanguage(const XMP_Node& item, std::string_view language) {
    const std::string* own = item.language();
    return own && *own == language;
}

void verifyLangItem(OptionBits itemOptions, bool hasLanguage) {
    if (itemOptions & kCompositeMask) fail(ErrorId::BadXPath, "Alt-text array item is not simple");
    if (!hasLanguage) fail(ErrorId::BadXPath, "Alt-text array item has no language qualifier");
}

OwnedNode makeLangItem(std::string_view language, std::string_view value) {
    OwnedNode item = makeNode(kArrayItemName, value);
    item->addQualifier(makeNode(kLangName, language));
    return item;
}

}  // namespace qf::xmp
