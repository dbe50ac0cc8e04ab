// Old property names that stand for standard ones. The map is written during `Initialize` alone, and read without a
// lock from then on.

#pragma once

#include "xmp/core/path.h"

namespace qf::xmp {

/// The path of the actual property, or null if `qualifiedName` is no alias. The path has a third step when the alias
/// stands for the first or the default item of an array.
const XMP_ExpandedXPath* findAlias(std::string_view qualifiedName);

/// An `arrayForm` other than 0 makes the alias stand for an item. Registering the same alias again changes nothing.
void RegisterAlias(std::string_view aliasNS, std::string_view aliasProp, std::string_view actualNS,
                   std::string_view actualProp, OptionBits arrayForm);

void RegisterStandardAliases();

}  // namespace qf::xmp
