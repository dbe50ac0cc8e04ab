#pragma once

#include "xmp/core/error.h"
#include "xmp/core/node.h"
#include "xmp/core/rdf/xml_node.h"

namespace qf::xmp {

/// Adds what an rdf:RDF element says to `tree`. Whatever is not the part of RDF/XML that XMP uses is reported as
/// recoverable and passed over, so a damaged packet yields all that can be read.
void readRDF(const XML_Node& rdf, XMP_Node& tree, GenericErrorCallback& notifier);

}  // namespace qf::xmp
