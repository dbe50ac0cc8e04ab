// How `XMPMeta` reads and changes one language of an alt-text array.

#include "base/scope_exit.h"
#include "xmp/core/conversions.h"
#include "xmp/core/languages.h"
#include "xmp/core/lookup.h"
#include "xmp/core/meta.h"

namespace qf::xmp {

namespace {

// Picks one language of an alt-text array, then reads, changes or deletes it.
// `ChooseLocalizedText` decides for all three public methods and says how the item was found, and
// that kind of match settles what a change does: overwrite the item or add a new one. The
// "x-default" item is tied to items with equal text, so the helpers compare texts before they
// overwrite any. Several of them recognise the default only in first place, which is why
// `SetLocalizedText` moves it there before it chooses.
enum LanguageMatch {
    kXMP_CLT_NoValues,
    kXMP_CLT_SpecificMatch,
    kXMP_CLT_SingleGeneric,
    kXMP_CLT_MultipleGeneric,
    kXMP_CLT_XDefault,
    kXMP_CLT_FirstItem,
};

// `item` points into the array and is null only for `kXMP_CLT_NoValues`.
struct Choice {
    LanguageMatch match;
    XMP_Node* item;
};

void verifyAltText(const XMP_Node& array) {
    // An empty alternate array is accepted too, since it holds no item that could lack a language;
    // `SetLocalizedText` gives it the alt-text flag once it has an item.
    const bool mayBecomeAltText = array.has(kXMP_PropArrayIsAlternate) && array.children.empty();
    if (!array.has(kXMP_PropArrayIsAltText) && !mayBecomeAltText) {
        fail(ErrorId::BadXPath, "Localized text array is not alt-text");
    }
}

bool isVariantOf(std::string_view language, std::string_view generic) {
    // The hyphen keeps whole subtags together: "en-US" and "en" are variants of "en", but "eng" is
    // not.
    return language.starts_with(generic) && (language.size() == generic.size() || language[generic.size()] == '-');
}

Choice ChooseLocalizedText(const XMP_Node& array, std::string_view genericLang, std::string_view specificLang) {
    verifyAltText(array);
    const NodeList& items = array.children;
    if (items.empty()) return {kXMP_CLT_NoValues, nullptr};
    // Has to precede the search below, which dereferences the language of each item.
    for (const OwnedNode& item : items) verifyLangItem(item->options, item->language() != nullptr);

    if (XMP_Node* item = LookupLangItem(array, NormalizeLangValue(specificLang))) return {kXMP_CLT_SpecificMatch, item};
    if (const std::string generic = NormalizeLangValue(genericLang); !generic.empty()) {
        const auto matches = [&](const OwnedNode& item) { return isVariantOf(*item->language(), generic); };
        if (const auto first = std::find_if(items.begin(), items.end(), matches); first != items.end()) {
            // With items "x-default", "en-US" and "en-GB", asking for generic "en" and specific
            // "en-AU" gives "en-US" as one of several. The distinction matters to a setter, which
            // overwrites a single variant but adds an item beside several.
            const bool several = std::any_of(first + 1, items.end(), matches);
            return {several ? kXMP_CLT_MultipleGeneric : kXMP_CLT_SingleGeneric, first->get()};
        }
    }
    if (XMP_Node* item = LookupLangItem(array, kDefaultLanguage)) return {kXMP_CLT_XDefault, item};
    return {kXMP_CLT_FirstItem, &items[0]};
}

/// Where the default item stands; 0 also when there is none.
size_t positionOfDefault(const NodeList& items) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].language()) fail(ErrorId::BadXPath, "Language qualifier must be first");
        if (hasLanguage(items[i], kDefaultLanguage)) return i;
    }
    // For the caller both cases are the same: nothing has to be swapped.
    return 0;
}

XMP_Node* leadingDefault(const NodeList& items) {
    return !items.empty() && hasLanguage(items[0], kDefaultLanguage) ? &items[0] : nullptr;
}

void AppendLangItem(NodeList& items, std::string_view language, std::string_view text) {
    // Putting the default in front and the rest at the end keeps the order that `leadingDefault`
    // relies on.
    items.insert(language == kDefaultLanguage ? 0 : items.size(), makeLangItem(language, text));
}

/// Changes the default item, which is first, and every item that had its text.
void changeDefault(NodeList& items, const std::string& text) {
    // A copy, because the loop overwrites the first item at once and the later ones still have to
    // be compared with its old text. With "Hi" for the default and "en" and "Salut" for "fr",
    // setting "Hello" changes the first two.
    const std::string before = items[0].value;
    for (const OwnedNode& item : items) {
        if (item->value == before) item->value = text;
    }
}

/// Changes an item, and the default if it had the same text.
void changeItem(NodeList& items, XMP_Node& item, const std::string& text) {
    XMP_Node* defaultItem = leadingDefault(items);
    // The comparison needs the item's old text, so it comes before the assignment below.
    if (defaultItem && defaultItem->value == item.value) defaultItem->value = text;
    item.value = text;
}

void addLanguage(NodeList& items, LanguageMatch match, std::string_view language, const std::string& text) {
    // A default that stood alone takes the text of the first real language, so that the two are
    // tied from then on.
    if (match == kXMP_CLT_XDefault && items.size() == 1) items[0].value = text;
    AppendLangItem(items, language, text);
}

/// The item that goes when `item` is deleted: the default's first copy, or the default of which `item` is a copy.
XMP_Node* twinOf(const NodeList& items, const XMP_Node& item) {
    XMP_Node* defaultItem = leadingDefault(items);
    if (&item != defaultItem) return defaultItem && defaultItem->value == item.value ? defaultItem : nullptr;
    const auto isCopy = [&](const OwnedNode& other) { return other->value == item.value; };
    // Starting at the second item is sound, as `item` is the default here and stands first.
    // Further copies stay.
    const auto copy = std::find_if(items.begin() + 1, items.end(), isCopy);
    return copy == items.end() ? nullptr : copy->get();
}

}  // namespace

const XMP_Node* XMPMeta::GetLocalizedText(Text schemaNS, Text altTextName, Text genericLang, Text specificLang) const {
    const XMP_Node* array = GetProperty(schemaNS, altTextName);
    return array ? ChooseLocalizedText(*array, genericLang, specificLang).item : nullptr;
}

void XMPMeta::SetLocalizedText(Text schemaNS, Text altTextName, Text genericLang, Text specificLang, Text value) {
    TrialNode array(tree, ExpandXPath(schemaNS, altTextName), kAlternateArray);
    if (!array.get()) fail(ErrorId::BadXPath, "Failed to find or create array node");
    verifyAltText(*array.get());

    // The choice is made with the default in front. Should anything be refused, it goes back.
    NodeList& items = array.get()->children;
    const size_t defaultPosition = positionOfDefault(items);
    // A swap is its own inverse, so the same function moves the default to the front and back
    // again.
    const auto swapDefault = [&] {
        if (defaultPosition != 0) items.swap(0, defaultPosition);
    };
    swapDefault();
    // Declared after `array` and therefore run before its destructor, while `items` still refers
    // to a live node.
    ScopeExit swapBack(swapDefault);

    const Choice choice = ChooseLocalizedText(*array.get(), genericLang, specificLang);
    // Converted before any item changes, as is the language in the call of `addLanguage`, so a
    // refused text leaves the items alone.
    const std::string text = storableText(value);
    if (choice.match == kXMP_CLT_SpecificMatch && choice.item == leadingDefault(items)) {
        changeDefault(items, text);
    } else if (choice.match == kXMP_CLT_SpecificMatch || choice.match == kXMP_CLT_SingleGeneric) {
        // A single generic variant is overwritten even if its language differs: "en-GB" with
        // generic "en" changes a lone "en-US" and adds nothing.
        changeItem(items, *choice.item, text);
    } else {
        addLanguage(items, choice.match, NormalizeLangValue(storableText(specificLang)), text);
    }
    // An array whose only item is in a real language gets a default with the same text.
    if (items.size() == 1 && !leadingDefault(items)) AppendLangItem(items, kDefaultLanguage, text);

    array.get()->options |= kXMP_PropArrayIsAltText;
    swapBack.dismiss();
    array.commit();
}

void XMPMeta::DeleteLocalizedText(Text schemaNS, Text altTextName, Text genericLang, Text specificLang) {
    XMP_Node* array = FindNode(tree, ExpandXPath(schemaNS, altTextName));
    if (!array) return;
    const Choice choice = ChooseLocalizedText(*array, genericLang, specificLang);
    // Only an exact match is deleted. The fallbacks that serve a reader would remove a language
    // nobody named.
    if (choice.match != kXMP_CLT_SpecificMatch) return;

    if (hasLanguage(*choice.item, kDefaultLanguage)) NormalizeLangArray(*array);
    // The twin is found by comparing texts, so this comes before the item itself goes.
    if (XMP_Node* twin = twinOf(array->children, *choice.item)) DeleteSubtree(*twin);
    DeleteSubtree(*choice.item);
}

}  // namespace qf::xmp
