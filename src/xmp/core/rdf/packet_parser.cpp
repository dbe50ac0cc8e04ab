/*
 * Takes a packet from raw bytes to a normalized tree. feed passes each piece through the intake to
 * the XML parser; once the last piece is in, readInto picks the element with the metadata, reads
 * it into `meta` and normalizes the result. Without such an element, `meta` stays as it was.
 */
#include "xmp/core/rdf/packet_parser.h"

#include <utility>

#include "xmp/core/rdf/normalize.h"
#include "xmp/core/rdf/rdf_reader.h"

namespace qf::xmp {

namespace {

bool isMetaElement(const XML_Node& node) {
    return node.qualName == "x:xmpmeta" || node.qualName == "x:xapmeta";
}

const XML_Node* firstChild(const XML_Node& parent, auto wanted) {
    const XML_Node* child = parent.firstChild;
    while (child && !wanted(*child)) child = child->nextSibling;
    return child;
}

/// Among several rdf:RDF elements, prefers one inside the meta element, then one near the top.
const XML_Node* searchRoot(const XML_Node& node, bool requireMetaElement) {
    // The first meta element decides: what the search inside it returns is final, even null.
    if (const XML_Node* meta = firstChild(node, isMetaElement)) return searchRoot(*meta, false);
    if (!requireMetaElement) {
        const auto isRDF = [](const XML_Node& child) { return child.qualName == "rdf:RDF"; };
        if (const XML_Node* rdf = firstChild(node, isRDF)) return rdf;
    }
    for (const XML_Node* child = node.firstChild; child; child = child->nextSibling) {
        if (const XML_Node* found = searchRoot(*child, requireMetaElement)) return found;
    }
    return nullptr;
}

}  // namespace

void PacketParser::feed(std::string_view bytes, bool last) {
    const std::string ready = intake_.take(bytes, last);
    // Empty output does not count as a start, since the encoding may still be unknown then.
    if (!ready.empty() && !std::exchange(started_, true) && intake_.givesUTF8()) xml_.assumeUTF8();
    xml_.FeedBytes(ready, last);
}

void PacketParser::readInto(XMPMeta& meta, OptionBits options) {
    const XML_Node* root = chooseRoot(options & kParseRequireMetaElement);
    if (!root) return;
    readRDF(*root, meta.tree, notifier_);
    normalizeParsedTree(meta, options, notifier_);
}

const XML_Node* PacketParser::chooseRoot(bool requireMetaElement) const {
    const bool hasChoice = xml_.rootCandidateCount() > 1;
    // searchRoot finds only rdf:RDF, so a txmp:XMP_Packet is chosen only when it is the sole
    // candidate.
    const XML_Node* root = hasChoice ? searchRoot(xml_.root(), requireMetaElement) : xml_.rootCandidate();
    return root && (!requireMetaElement || isMetaElement(*root->parent)) ? root : nullptr;
}

}  // namespace qf::xmp
