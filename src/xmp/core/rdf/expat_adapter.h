#pragma once

#include <exception>
#include <memory>
#include <memory_resource>
#include <string>
#include <unordered_map>

#include "xmp/core/error.h"
#include "xmp/core/rdf/xml_node.h"

struct XML_ParserStruct;

namespace qf::xmp {

/// Deeper documents are refused, because all that walks a tree does so by recursion.
constexpr size_t kMostOpenElements = 1000;

/// Builds the XML tree of one document. Every namespace that the document declares is registered for the process.
/// Comments and processing instructions other than xpacket leave no node, and external entities are never read.
class ExpatAdapter {
public:
    explicit ExpatAdapter(GenericErrorCallback& notifier);
    ExpatAdapter(const ExpatAdapter&) = delete;
    ExpatAdapter& operator=(const ExpatAdapter&) = delete;

    /// Overrules whatever encoding the document declares. Call it before the first bytes.
    void assumeUTF8();

    /// Malformed XML is reported as recoverable: the tree keeps what came before the fault, and grows no further.
    void FeedBytes(std::string_view bytes, bool last);

    const XML_Node& root() const { return root_; }
    /// The last of the elements that may hold the metadata, and how many there are.
    const XML_Node* rootCandidate() const { return rootCandidate_; }
    size_t rootCandidateCount() const { return rootCandidateCount_; }

private:
    struct FreeParser {
        void operator()(XML_ParserStruct* parser) const;
    };

    template <auto handler, class... Arguments>
    static void guarded(void* adapter, Arguments... arguments);

    void startNamespace(const char* prefix, const char* uri);
    void startElement(const char* name, const char** attributes);
    void endElement(const char* name);
    void characterData(const char* text, int length);
    void processingInstruction(const char* target, const char* data);

    XMLName nameOf(std::string_view fullName, const XML_Node& parent);
    std::span<const XMLAttribute> attributesOf(const char** pairs, const XML_Node& element);
    void chargeExpansion(size_t size);
    XML_Node& appendNode(XML_Node::Kind kind);
    void dropIndentation();
    void appendPendingText();
    std::string_view keep(std::string_view text, std::string_view more = {});

    GenericErrorCallback& notifier_;
    std::unique_ptr<XML_ParserStruct, FreeParser> expatParser_;
    /// What a handler threw. It waits here, because no exception may pass through expat.
    std::exception_ptr failure_;

    /// Holds all nodes and texts, which go together.
    std::pmr::monotonic_buffer_resource arena_;
    size_t expansionLeft_;
    /// The prefix of each namespace that the document declared, to spare the shared table a lookup for every name.
    std::unordered_map<std::string_view, std::string_view> prefixes_;

    XML_Node root_;
    XML_Node* openElement_ = &root_;
    XML_Node** nextLink_ = &root_.firstChild;
    size_t openCount_ = 0;
    /// expat hands text over in many small pieces; they become one node.
    std::string pendingText_;

    const XML_Node* rootCandidate_ = nullptr;
    size_t rootCandidateCount_ = 0;
};

}  // namespace qf::xmp
