#pragma once

#include "xmp/core/meta.h"

namespace qf::xmp {

/// The rdf:RDF element of a tree, in UTF-8, without an indent before it or a newline after it. The newline and the
/// indent of `format` are used as they are. Moves the default item of each alt-text array to the front.
std::string writeRDF(XMP_Node& tree, const SerializeFormat& format);

/// The indent of a line that lies `level` below the packet's own.
std::string indentation(const SerializeFormat& format, int level);

}  // namespace qf::xmp
