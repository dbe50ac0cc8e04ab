// What the tests of the XMP engine share: a tree as one line of text, small packets, and failures as text.

#pragma once

#include <gtest/gtest.h>

#include <string>

#include "xmp/core/initialize.h"
#include "xmp/core/meta.h"
#include "xmp/core/namespace_table.h"
#include "xmp/core/standard_namespaces.h"

namespace qf::xmp::test {

constexpr std::string_view kDC = kDublinCoreNamespace;

/// The tests' own schema, with the prefix t.
constexpr std::string_view kTest = "urn:test/";
inline const bool kEngineStarted = Initialize() && registeredNamespaces().Define(kTest, "t").isSuggested;

/// Values as 'text' or <uri>, structs as {fields}, arrays as Bag[items], Seq, Alt or Lang, qualifiers after them in ().
inline std::string outline(const XMP_Node& node) {
    const auto joined = [](const NodeList& nodes) {
        std::string text;
        for (const OwnedNode& each : nodes) text += (text.empty() ? "" : " ") + outline(*each);
        return text;
    };
    if (!node.parent || node.has(kXMP_SchemaNode))
        return node.parent && node.children.empty() ? "(empty schema)" : joined(node.children);

    std::string text = node.isArrayItem() ? "" : node.name + '=';
    switch (node.options & (kCompositeMask | kXMP_PropValueIsURI)) {
        case 0: text += '\'' + node.value + '\'' + joined(node.children); break;
        case kXMP_PropValueIsURI: text += '<' + node.value + '>'; break;
        case kXMP_PropValueIsStruct: text += '{' + joined(node.children) + '}'; break;
        case kUnorderedArray: text += "Bag[" + joined(node.children) + ']'; break;
        case kOrderedArray: text += "Seq[" + joined(node.children) + ']'; break;
        case kAlternateArray: text += "Alt[" + joined(node.children) + ']'; break;
        case kAltTextArray: text += "Lang[" + joined(node.children) + ']'; break;
        default: text += "(no valid form)";
    }
    return node.qualifiers.empty() ? text : text + '(' + joined(node.qualifiers) + ')';
}

inline std::string dump(const XMPMeta& meta) {
    std::string text;
    meta.DumpObject([&](std::string_view piece) { return text += piece, 0; });
    return text;
}

/// The id and message of what `work` throws, as in "102 Bad XML name"; empty if it succeeds.
template <class Work>
std::string failureOf(Work work) {
    try {
        work();
    } catch (const XMP_Error& error) {
        return std::to_string(static_cast<int>(error.id)) + ' ' + error.what();
    }
    return {};
}

#define FAILURE_OF(expression) ::qf::xmp::test::failureOf([&] { (void)(expression); })

inline std::string declaration(std::string_view prefix) {
    return " xmlns:" + std::string(prefix) + "='" + std::string(*registeredNamespaces().GetURI(prefix)) + '\'';
}

/// An rdf:RDF element around `content`, in which the common prefixes are declared.
inline std::string rdfOf(std::string_view content) {
    std::string text = "<rdf:RDF";
    for (const char* prefix : {"rdf", "t", "dc", "xmp", "pdf", "tiff", "exif", "xmpDM", "xmpMM", "iX"}) {
        text += declaration(prefix);
    }
    return text + '>' + std::string(content) + "</rdf:RDF>";
}

inline std::string packetOf(std::string_view properties) {
    return rdfOf("<rdf:Description>" + std::string(properties) + "</rdf:Description>");
}

inline void parse(XMPMeta& meta, std::string_view packet, OptionBits options = 0) {
    meta.ParseFromBuffer(packet.data(), static_cast<uint32_t>(packet.size()), options);
}

/// The outline of a packet; or the failure, if it cannot be parsed.
inline std::string outlineOf(std::string_view packet, OptionBits options = 0) {
    XMPMeta meta;
    const std::string failure = FAILURE_OF(parse(meta, packet, options));
    return failure.empty() ? outline(meta.tree) : failure;
}

inline std::string repeated(std::string_view text, size_t count) {
    std::string all;
    while (count-- > 0) all += text;
    return all;
}

struct Case {
    std::string input;
    std::string expected;
};

/// Checks what `function` makes of each input: its result, or its failure.
template <class Function>
void expectAll(Function function, std::initializer_list<Case> cases) {
    for (const Case& each : cases) {
        std::string actual;
        const std::string failure = failureOf([&] { actual = function(each.input); });
        EXPECT_EQ(failure.empty() ? actual : failure, each.expected) << "for " << each.input.substr(0, 400);
    }
}

}  // namespace qf::xmp::test
