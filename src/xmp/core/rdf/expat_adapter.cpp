/*
 * Builds an arena-held tree of nodes from expat's callbacks. FeedBytes drives the parser, which
 * reaches the handlers through guarded; they hang each new node on nextLink_ and gather text in
 * pendingText_ until the next element boundary, xpacket instruction or end of input turns it into
 * a node. Namespace declarations arrive before the names that use them, so nameOf finds their
 * prefixes in prefixes_. Names and attributes draw on a budget that grows with the input.
 */
#include "xmp/core/rdf/expat_adapter.h"

#include <expat.h>

#include <algorithm>

#include "xmp/core/languages.h"
#include "xmp/core/namespace_table.h"
#include "xmp/core/standard_namespaces.h"

namespace qf::xmp {

namespace {

/// expat joins a namespace URI and a local name with this. A URI may hold it too, a name cannot.
constexpr char kSeparator = '@';

/// expat counts in `int`.
constexpr size_t kLargestPiece = size_t{1} << 29;

constexpr size_t kFirstArenaBlock = 16384;

// What names and attributes may come to: this much in any document, and this much more for each of its bytes.
constexpr size_t kFreeExpansion = size_t{16} << 20;
// A document of 1,000 bytes may thus use up 16 MiB and another 100,000 bytes.
constexpr size_t kExpansionPerByte = 100;

// Both the declaration and the lookup of a URI go through this; if only one did, names in the
// obsolete namespace would not be found in prefixes_.
std::string_view modernized(std::string_view uri) {
    return uri == kObsoleteDublinCoreNamespace ? kDublinCoreNamespace : uri;
}

/// Early producers wrote these two attributes without their prefix.
std::optional<XMLName> bareRDFName(std::string_view name, const XML_Node& parent) {
    if (parent.qualName != "rdf:Description") return std::nullopt;
    if (name == "about") return XMLName{kRDFNamespace, "rdf:about"};
    if (name == "ID") return XMLName{kRDFNamespace, "rdf:ID"};
    return std::nullopt;
}

bool isWhitespace(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; });
}

}  // namespace

void ExpatAdapter::FreeParser::operator()(XML_ParserStruct* parser) const {
    XML_ParserFree(parser);
}

// expat takes plain function pointers, so each handler gets an instantiation of its own, which
// finds the adapter through the user data.
template <auto handler, class... Arguments>
void ExpatAdapter::guarded(void* adapter, Arguments... arguments) {
    auto& self = *static_cast<ExpatAdapter*>(adapter);
    if (self.failure_) return;  // A stopped parser still delivers a few events.
    try {
        (self.*handler)(arguments...);
    } catch (...) {
        self.failure_ = std::current_exception();
        // XML_FALSE makes the stop final. XML_Parse then returns an error, and FeedBytes rethrows
        // what was caught.
        XML_StopParser(self.expatParser_.get(), XML_FALSE);
    }
}

ExpatAdapter::ExpatAdapter(GenericErrorCallback& notifier)
    : notifier_(notifier),
      expatParser_(XML_ParserCreateNS(nullptr, kSeparator)),
      arena_(kFirstArenaBlock),
      expansionLeft_(kFreeExpansion) {
    XML_Parser parser = expatParser_.get();
    if (!parser) fail(ErrorId::NoMemory, "Failure creating Expat parser");
    // The handlers cast this pointer back, so the adapter must stay at one address; it can be
    // neither copied nor moved.
    XML_SetUserData(parser, this);
    // No handler is needed for the end of a declaration: expat resolves scopes itself, and
    // prefixes_ goes by URI.
    XML_SetStartNamespaceDeclHandler(parser, guarded<&ExpatAdapter::startNamespace>);
    XML_SetElementHandler(parser, guarded<&ExpatAdapter::startElement>, guarded<&ExpatAdapter::endElement>);
    XML_SetCharacterDataHandler(parser, guarded<&ExpatAdapter::characterData>);
    XML_SetProcessingInstructionHandler(parser, guarded<&ExpatAdapter::processingInstruction>);
    prefixes_.emplace(standardURI("xml"), "xml:");  // The one namespace that needs no declaration.
}

void ExpatAdapter::assumeUTF8() {
    if (XML_SetEncoding(expatParser_.get(), "UTF-8") != XML_STATUS_OK) throw std::bad_alloc();
}

void ExpatAdapter::FeedBytes(std::string_view bytes, bool last) {
    // An empty piece matters only as the last one, when it tells expat that the document is over.
    if (bytes.empty() && !last) return;
    // Credited before parsing, because the handlers draw on it while XML_Parse runs.
    expansionLeft_ += bytes.size() * kExpansionPerByte;
    XML_Status status = XML_STATUS_OK;
    do {
        const std::string_view piece = bytes.substr(0, kLargestPiece);
        bytes.remove_prefix(piece.size());
        // `bytes` is already shortened here, so only the final piece carries the end mark: 1.25
        // GiB goes in as 512, 512 and 256 MiB, and the third is marked.
        status = XML_Parse(expatParser_.get(), piece.data(), static_cast<int>(piece.size()), last && bytes.empty());
    } while (status == XML_STATUS_OK && !bytes.empty());

    // This comes before the look at `status`, which is an error after a stopped parse too; the
    // exception would otherwise pass for malformed XML.
    if (failure_) std::rethrow_exception(failure_);
    // After a fault the open element never ends, so its text is still pending and would be lost.
    if (last) appendPendingText();
    if (status != XML_STATUS_OK) {
        notifier_.NotifyClient(Severity::recoverable, {ErrorId::BadXML, "XML parsing failure"});
    }
}

void ExpatAdapter::startNamespace(const char* prefix, const char* uri) {
    // expat passes no URI for xmlns="", which takes back the default namespace.
    if (!uri) return;
    const std::string_view current = modernized(uri);
    chargeExpansion(current.size());
    if (prefixes_.contains(current)) return;
    // The map holds views, so the key is copied into the arena; expat's string lasts only for the
    // callback. The first declaration of a URI settles its prefix for the whole document.
    prefixes_.emplace(keep(current), registeredNamespaces().Define(current, prefix ? prefix : "_dflt_").prefix);
}

void ExpatAdapter::startElement(const char* name, const char** attributes) {
    if (++openCount_ > kMostOpenElements) fail(ErrorId::BadXML, "XML nesting too deep");
    dropIndentation();
    appendPendingText();
    XML_Node& element = appendNode(XML_Node::Kind::element);
    static_cast<XMLName&>(element) = nameOf(name, *openElement_);
    // The name has to be in place by now, because bareRDFName looks at it to judge the attributes.
    element.attributes = attributesOf(attributes, element);
    openElement_ = &element;
    // appendNode left this at the sibling link. What follows goes inside the element until
    // endElement moves the link back.
    nextLink_ = &element.firstChild;

    if (element.qualName == "rdf:RDF" || element.qualName == "txmp:XMP_Packet") {
        rootCandidate_ = &element;
        ++rootCandidateCount_;
    }
}

void ExpatAdapter::endElement(const char*) {
    // White space alone may be the value of an element, so it is dropped only after a child: `<a>
    // </a>` keeps its space, while `<a> <b/> </a>` keeps neither.
    if (openElement_->firstChild) dropIndentation();
    appendPendingText();
    nextLink_ = &openElement_->nextSibling;
    openElement_ = openElement_->parent;
    --openCount_;
}

void ExpatAdapter::characterData(const char* text, int length) {
    pendingText_.append(text, static_cast<size_t>(length));
}

void ExpatAdapter::processingInstruction(const char* target, const char* data) {
    constexpr std::string_view kPacketTarget = "xpacket";
    // Returning before the flush lets the text on both sides of an ignored instruction run
    // together into one node.
    if (target != kPacketTarget) return;
    appendPendingText();
    XML_Node& instruction = appendNode(XML_Node::Kind::processingInstruction);
    instruction.qualName = kPacketTarget;
    instruction.value = keep(data ? data : "");
}

XMLName ExpatAdapter::nameOf(std::string_view fullName, const XML_Node& parent) {
    // The last separator is the true one: x@y@title splits into x@y and title.
    const size_t separator = fullName.rfind(kSeparator);
    if (separator == std::string_view::npos) return bareRDFName(fullName, parent).value_or(XMLName{{}, keep(fullName)});

    const auto known = prefixes_.find(modernized(fullName.substr(0, separator)));
    if (known == prefixes_.end()) {
        notifier_.NotifyClient(Severity::operationFatal, {ErrorId::ExternalFailure, "Unknown URI in Expat full name"});
    }
    chargeExpansion(known->second.size() + fullName.size());
    // The stored prefix ends in its colon, so "xml:" and "lang" join to "xml:lang".
    return {known->first, keep(known->second, fullName.substr(separator + 1))};
}

std::span<const XMLAttribute> ExpatAdapter::attributesOf(const char** pairs, const XML_Node& element) {
    // Names and values take turns, with a null at the end: two attributes fill pairs[0] to
    // pairs[3], and the null in pairs[4] stops the count at 2.
    size_t count = 0;
    while (pairs[2 * count]) ++count;
    if (count == 0) return {};

    XMLAttribute* attributes = std::pmr::polymorphic_allocator<XMLAttribute>(&arena_).allocate(count);
    for (size_t i = 0; i < count; ++i) {
        const XMLName name = nameOf(pairs[2 * i], element);
        const std::string_view value = pairs[2 * i + 1];
        chargeExpansion(sizeof(XMLAttribute) + name.qualName.size() + value.size());
        new (&attributes[i])
            XMLAttribute{name, name.qualName == kLangName ? keep(NormalizeLangValue(value)) : keep(value)};
    }
    return {attributes, count};
}

/// A prefix, a namespace URI or a default attribute is written once and repeated for every element that uses it, so a
/// small document could fill the memory. expat limits only what entities expand to.
void ExpatAdapter::chargeExpansion(size_t size) {
    // Compared before subtracting, since an unsigned budget would wrap around to a huge one.
    if (size > expansionLeft_) fail(ErrorId::BadXML, "XML expansion too large");
    expansionLeft_ -= size;
}

XML_Node& ExpatAdapter::appendNode(XML_Node::Kind kind) {
    auto* node = new (arena_.allocate(sizeof(XML_Node), alignof(XML_Node))) XML_Node;
    node->kind = kind;
    node->parent = openElement_;
    *nextLink_ = node;
    nextLink_ = &node->nextSibling;
    return *node;
}

/// White space beside a child element would be a third of all nodes. Only an attribute can give it a meaning.
void ExpatAdapter::dropIndentation() {
    if (openElement_->attributes.empty() && isWhitespace(pendingText_)) pendingText_.clear();
}

void ExpatAdapter::appendPendingText() {
    if (pendingText_.empty()) return;
    XML_Node& text = appendNode(XML_Node::Kind::characterData);
    text.value = keep(pendingText_);
    text.isWhitespace = isWhitespace(pendingText_);
    pendingText_.clear();
}

/// A copy of the two texts, joined, that lasts as long as the tree.
std::string_view ExpatAdapter::keep(std::string_view text, std::string_view more) {
    const size_t length = text.size() + more.size();
    if (length == 0) return {};
    auto* copy = static_cast<char*>(arena_.allocate(length, 1));
    // The inner copy returns the length it wrote, which is where the second text starts: 3 after
    // "dc:".
    more.copy(copy + text.copy(copy, text.size()), more.size());
    return {copy, length};
}

}  // namespace qf::xmp
