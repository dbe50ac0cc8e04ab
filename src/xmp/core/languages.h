// Language tags, and the arrays whose items are one text in several languages.

#pragma once

#include "xmp/core/node.h"

namespace qf::xmp {

constexpr std::string_view kDefaultLanguage = "x-default";

/// Lower case, but for a second subtag of two letters: EN-us becomes en-US.
std::string NormalizeLangValue(std::string_view language);

/// Swaps the "x-default" item to the front. Every item up to it must have a language.
void NormalizeLangArray(XMP_Node& array);

/// The first item with exactly that language, or null.
XMP_Node* LookupLangItem(const XMP_Node& array, std::string_view language);

bool hasLanguage(const XMP_Node& item, std::string_view language);

/// A simple array item with an xml:lang qualifier.
OwnedNode makeLangItem(std::string_view language, std::string_view value);

/// Whether `node` is an item of an alt-text array.
inline bool isLangItem(const XMP_Node& node) {
    return node.parent && node.parent->has(kXMP_PropArrayIsAltText) && !node.has(kXMP_PropIsQualifier);
}

/// Refuses an item of alt-text that is composite or has no language. The writer cannot put such an array in order, and
/// the reader takes it for a plain array of alternatives, so it would not come back.
void verifyLangItem(OptionBits itemOptions, bool hasLanguage);

}  // namespace qf::xmp
