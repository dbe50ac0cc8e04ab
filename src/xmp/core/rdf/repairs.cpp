/*
 * Corrects a fixed set of properties in a tree that has been read, each repair finding its own
 * property and doing nothing if it is absent. repairKnownProperties runs them in an order that
 * matters in places: a simple user comment must be an array before the alt-text pass can complete
 * it. Repairs that may fail on bad data run through attempt, so that one failure doesn't stop the
 * others.
 */
#include "xmp/core/rdf/repairs.h"

#include <utility>

#include "base/ascii.h"
#include "xmp/core/date_time.h"
#include "xmp/core/languages.h"
#include "xmp/core/lookup.h"
#include "xmp/core/standard_namespaces.h"

namespace qf::xmp {

namespace {

constexpr std::pair<std::string_view, std::string_view> kAltTextProperties[] = {
    {kDublinCoreNamespace, "dc:description"}, {kDublinCoreNamespace, "dc:rights"},
    {kDublinCoreNamespace, "dc:title"},       {kRightsNamespace, "xmpRights:UsageTerms"},
    {kExifNamespace, "exif:UserComment"},
};

/// Runs a repair that gives up, leaving the property as it is, when the data makes no sense.
void attempt(void (*repair)(XMPMeta&), XMPMeta& meta) {
    try {
        repair(meta);
    } catch (const XMP_Error&) {
    }
}

/// Exif keeps the GPS time of day apart from its date, and some producers copy the time alone.
void completeGPSTimeStamp(XMPMeta& meta) {
    XMP_Node* stamp = findProperty(meta.tree, kExifNamespace, "exif:GPSTimeStamp");
    const XMP_Node* capture = findProperty(meta.tree, kExifNamespace, "exif:DateTimeOriginal");
    if (!stamp || !capture) return;
    XMP_DateTime time = ConvertToDate(stamp->value);
    // A stamp that has a date is left alone. Otherwise year, month and day come from the capture
    // time, while the time of day stays.
    if (!time.isDateZero()) return;
    const XMP_DateTime date = ConvertToDate(capture->value);
    time.year = date.year;
    time.month = date.month;
    time.day = date.day;
    // Written last, so that a failed conversion above leaves the stamp untouched.
    stamp->value = ConvertFromDate(time);
}

/// The copyright of audio and video goes into dc:rights, after a blank line.
void mergeMediaCopyright(XMPMeta& meta) {
    constexpr std::string_view kBlankLine = "\n\n";
    const XMP_Node* copyright = findProperty(meta.tree, kDynamicMediaNamespace, "xmpDM:copyright");
    if (!copyright || !copyright->isSimple()) return;
    const std::string addition = std::string(kBlankLine) + copyright->value;
    const auto setDefault = [&](std::string_view text) {
        meta.SetLocalizedText(kDublinCoreNamespace, "rights", "", kDefaultLanguage, text);
    };

    const XMP_Node* rights = findProperty(meta.tree, kDublinCoreNamespace, "dc:rights");
    if (!rights || rights->children.empty()) {
        setDefault(addition);
    } else {
        // Without a default item, one is made from the first item's text, so the lookup that
        // follows has something to find.
        if (!LookupLangItem(*rights, kDefaultLanguage)) setDefault(rights->children[0].value);
        XMP_Node& item = *LookupLangItem(*rights, kDefaultLanguage);
        if (!item.isSimple()) return;
        const size_t blankLine = item.value.find(kBlankLine);
        if (blankLine != std::string::npos || item.value != copyright->value) {
            item.value = item.value.substr(0, blankLine) + addition;
        }
    }
    // Once merged, the source goes, so it is not merged again.
    meta.DeleteProperty(kDynamicMediaNamespace, "copyright");
}

// Composite items are dropped, and so are empty ones without a language. An empty item that has a
// language stays. The rest get a placeholder language where they have none, since each alt-text
// item needs one.
void makeAltText(XMP_Node& array) {
    if (!array.isArray() || array.has(kXMP_PropArrayIsAltText)) return;
    array.options |= kAltTextArray;
    array.children.eraseIf(
        [](const XMP_Node& item) { return !item.isSimple() || (!item.has(kXMP_PropHasLang) && item.value.empty()); });
    for (const OwnedNode& item : array.children) {
        if (!item->has(kXMP_PropHasLang)) item->addQualifier(makeNode(kLangName, "x-repair"));
    }
}

bool looksLikeUUID(std::string_view text) {
    constexpr std::string_view kShape = "........-....-....-....-............";
    const auto fits = [](char c, char shape) {
        return ascii::isDigit(c) || ascii::isLower(c) || (c == '-' && shape == c);
    };
    // The prefix alone is enough. Otherwise the text must have exactly the 36 characters of the
    // shape, and a hyphen is accepted only where the shape has one; capitals don't fit.
    return text.starts_with("uuid:") || std::equal(text.begin(), text.end(), kShape.begin(), kShape.end(), fits);
}

/// Early producers put the instance's identifier into rdf:about.
void moveInstanceID(XMP_Node& tree) {
    constexpr std::string_view kName = "xmpMM:InstanceID";
    if (!looksLikeUUID(tree.name)) return;
    NodeList& properties = findOrCreateSchemaNode(tree, kMediaManagementNamespace).children;
    XMP_Node* id = properties.find(kName);
    if (!id) id = &properties.append(makeNode(kName));
    // An existing identifier is overwritten whatever its form, so its flags, children and
    // qualifiers have to go too.
    id->options = 0;
    // Leaves the tree without a name, which the writer shows as an empty rdf:about.
    id->value = std::exchange(tree.name, {});
    id->children.clear();
    id->qualifiers.clear();
}

}  // namespace

void wrapInArray(XMP_Node& property, OptionBits form) {
    XMP_Node& item = property.children.append(makeNode(kArrayItemName));
    // The old options describe the value and its qualifiers, so they go to the item, while the
    // property takes on the array's.
    item.options = std::exchange(property.options, form);
    item.value = std::exchange(property.value, {});
    item.qualifiers.appendAll(property.qualifiers);
    if ((form & kXMP_PropArrayIsAltText) && !item.has(kXMP_PropHasLang)) {
        item.addQualifier(makeNode(kLangName, kDefaultLanguage));
    }
}

void repairKnownProperties(XMPMeta& meta) {
    attempt(completeGPSTimeStamp, meta);
    XMP_Node* comment = findProperty(meta.tree, kExifNamespace, "exif:UserComment");
    if (comment && comment->isSimple()) wrapInArray(*comment, kAltTextArray);
    attempt(mergeMediaCopyright, meta);
    if (XMP_Node* subject = findProperty(meta.tree, kDublinCoreNamespace, "dc:subject")) {
        // Clears only the array bits that an unordered array lacks: an ordered array becomes
        // unordered, and a simple property stays simple.
        subject->options &= ~kArrayFormMask | kUnorderedArray;
    }
    for (const auto& [uri, name] : kAltTextProperties) {
        if (XMP_Node* property = findProperty(meta.tree, uri, name)) makeAltText(*property);
    }
    moveInstanceID(meta.tree);
}

}  // namespace qf::xmp
