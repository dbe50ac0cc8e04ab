#pragma once

#include "xmp/core/meta.h"

namespace qf::xmp {

/// Brings what older or careless producers wrote into the shape that readers expect: Dublin Core values become arrays,
/// aliases move to their actual properties, and a few known properties are repaired. Reads `kParseStrictAliasing`.
void normalizeParsedTree(XMPMeta& meta, OptionBits options, GenericErrorCallback& notifier);

}  // namespace qf::xmp
