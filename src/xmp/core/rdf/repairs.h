// Repairs of single properties that producers are known to get wrong.

#pragma once

#include "xmp/core/meta.h"

namespace qf::xmp {

/// Makes a simple property an array of that form, whose one item has the value and the qualifiers.
void wrapInArray(XMP_Node& property, OptionBits form);

void repairKnownProperties(XMPMeta& meta);

}  // namespace qf::xmp
