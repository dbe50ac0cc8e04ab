/*
 * Serializes metadata trees and compares the result with exact text, sizes and failures. Most
 * trees come from small packets or setters; nodes that neither would make are added by hand. The
 * last case closes the circle: it writes random trees in several layouts and encodings, parses
 * them back and expects the same dump. Writing may reorder the tree it is given, so some checks
 * look at the tree afterwards.
 */
#include <random>

#include "base/digest.h"
#include "xmp/core/lookup.h"
#include "xmp/core/unicode.h"
#include "xmp/trees.h"

namespace qf::xmp::test {
namespace {

/// What lies between the tags of rdf:RDF.
std::string bodyOf(const std::string& properties, OptionBits layout) {
    XMPMeta meta;
    parse(meta, packetOf(properties));
    const std::string text = meta.SerializeToBuffer({layout | kOmitPacketWrapper | kOmitMetaElement, 0, "\n", " "});
    // Without the packet wrapper and x:xmpmeta, the first line is the start tag of rdf:RDF. The
    // newline that ends it is kept, to match the one that opens each expected raw string.
    const size_t start = text.find('\n');
    return text.substr(start, text.rfind(" </rdf:RDF>") - start);
}

const std::string kSample =
    "<t:text>&lt;&amp;\"&#9;&gt;</t:text><t:link rdf:resource='urn:x' xml:lang='en'/>"
    "<t:mixed rdf:parseType='Resource'><t:list><rdf:Seq><rdf:li dc:f='1'/><rdf:li rdf:parseType='Resource'/></rdf:Seq>"
    "</t:list><t:f/></t:mixed><t:noted "
    "rdf:parseType='Resource'><rdf:value><rdf:Bag/></rdf:value><t:q>1</t:q></t:noted>";

TEST(Writing, CompactLayout) {
    // Simple values without qualifiers become attributes, so t:f moves ahead of t:list although it
    // was read after it. t:mixed then needs an inner rdf:Description to carry both attributes and
    // elements, while the rdf:li that has only an attribute closes at once.
    EXPECT_EQ(bodyOf(kSample, kCompactLayout), R"(
  <rdf:Description rdf:about=""
    xmlns:t="urn:test/"
    xmlns:dc="http://purl.org/dc/elements/1.1/"
   t:text="&lt;&amp;&quot;&#x9;&gt;">
   <t:link xml:lang="en" rdf:resource="urn:x"/>
   <t:mixed>
    <rdf:Description
     t:f="">
    <t:list>
     <rdf:Seq>
      <rdf:li
       dc:f="1"/>
      <rdf:li rdf:parseType="Resource"/>
     </rdf:Seq>
    </t:list>
    </rdf:Description>
   </t:mixed>
   <t:noted rdf:parseType="Resource">
    <rdf:value>
     <rdf:Bag/>
    </rdf:value>
    <t:q>1</t:q>
   </t:noted>
  </rdf:Description>
)");
}

TEST(Writing, FullAndCanonicalLayouts) {
    const std::string properties = "<t:s t:f='\"'/><t:e rdf:parseType='Resource'/><t:q rdf:value='v' t:k=''/>";
    // Options of 0 select the full layout, which writes these fields as elements. The quote stays
    // as it is in element text, whereas the compact layout had to escape it in an attribute.
    EXPECT_EQ(bodyOf(properties, 0), R"(
  <rdf:Description rdf:about=""
    xmlns:t="urn:test/">
   <t:s rdf:parseType="Resource">
    <t:f>"</t:f>
   </t:s>
   <t:e rdf:parseType="Resource"/>
   <t:q rdf:parseType="Resource">
    <rdf:value>v</rdf:value>
    <t:k/>
   </t:q>
  </rdf:Description>
)");
    // The canonical layout does without rdf:parseType, so even the empty struct gets an
    // rdf:Description of its own.
    EXPECT_EQ(bodyOf(properties, kCanonicalLayout), R"(
  <rdf:Description rdf:about=""
    xmlns:t="urn:test/">
   <t:s>
    <rdf:Description>
     <t:f>"</t:f>
    </rdf:Description>
   </t:s>
   <t:e>
    <rdf:Description/>
   </t:e>
   <t:q>
    <rdf:Description>
     <rdf:value>v</rdf:value>
     <t:k/>
    </rdf:Description>
   </t:q>
  </rdf:Description>
)");
}

TEST(Writing, ThePacketFrame) {
    XMPMeta meta;
    const std::string head = "<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n<x:xmpmeta xmlns:x=\"" +
                             std::string(kMetaNamespace) +
                             "\" x:xmptk=\"Quendal Foundation metadata serializer, revision 1.0.0        \"";
    const std::string rdf =
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n  <rdf:Description rdf:about=\"\"/>\n "
        "</rdf:RDF>";
    const std::string content = ">\n " + rdf + "\n</x:xmpmeta>\n";
    // The default padding is 2048 units: 20 lines of 101 and one of 28. The rest of the packet
    // takes 309 bytes, which makes the 2357 expected below.
    const std::string padding = repeated(std::string(100, ' ') + '\n', 20) + std::string(27, ' ') + '\n';
    const std::string packet = meta.SerializeToBuffer({kCompactLayout});
    EXPECT_EQ(packet, head + content + padding + "<?xpacket end=\"w\"?>");
    EXPECT_EQ(packet.size(), 2357u);
    // Padding is counted in units rather than bytes, so the UTF-16 packet is exactly the converted
    // UTF-8 one, and its padding takes 4096 bytes.
    EXPECT_EQ(meta.SerializeToBuffer({kCompactLayout | kXMP_UTF16_Bit | kXMP_LittleEndian_Bit}),
              ToUTF16(packet, std::endian::little));

    const std::string digest = toHex(Digest::of(DigestAlgorithm::md5, asBytes(rdf)).bytes(), LetterCase::upper);
    EXPECT_EQ(meta.SerializeToBuffer({kCompactLayout | kReadOnlyPacket | kIncludeRDFDigest}),
              head + " rdfhash=\"" + digest + "\" merged=\"0\"" + content + "<?xpacket end=\"r\"?>");
    EXPECT_EQ(meta.SerializeToBuffer({kOmitFormatting}).find('\n'), std::string::npos);
    EXPECT_TRUE(meta.SerializeToBuffer({0, 1, "\r\n", "\t", 2})
                    .ends_with("\r\n\t\t</x:xmpmeta>\r\n \t\t<?xpacket end=\"w\"?>"));
}

TEST(Writing, Sizes) {
    XMPMeta meta;
    const auto sizeOf = [&](OptionBits options, uint32_t padding = 0) {
        return meta.SerializeToBuffer({options, padding}).size();
    };
    for (const OptionBits encoding : {0u, kXMP_UTF16_Bit, kXMP_UTF32_Bit}) {
        // A read-only packet has no padding and its end marker is as long as a writable one's, so
        // its size is the least that an exact length can ask for.
        const auto least = static_cast<uint32_t>(sizeOf(encoding | kReadOnlyPacket));
        // With kExactPacketLength the second value is the size of the whole packet in bytes. The
        // extras are multiples of 4 to suit UTF-32, in which a padding line of 101 units takes 404
        // bytes; 408 goes one unit beyond it.
        for (const uint32_t extra : {0, 4, 404, 408, 5000})
            EXPECT_EQ(sizeOf(encoding | kExactPacketLength, least + extra), least + extra);
        EXPECT_EQ(FAILURE_OF(sizeOf(encoding | kExactPacketLength, least - 4)),
                  "107 Can't fit into specified packet size");
    }
    EXPECT_EQ(sizeOf(kThumbnailRoom | kXMP_UTF16_Bit), sizeOf(kXMP_UTF16_Bit) + 20'000);
    meta.SetProperty(kBasicNamespace, "Thumbnails", std::nullopt, kAlternateArray);
    EXPECT_EQ(sizeOf(kThumbnailRoom), sizeOf(0));
}

TEST(Writing, RefusesInconsistentOptions) {
    XMPMeta meta;
    const auto refusal = [&](OptionBits options, uint32_t padding = 0) {
        return FAILURE_OF(meta.SerializeToBuffer({options, padding}));
    };
    EXPECT_EQ(refusal(kXMP_UTF16_Bit | kXMP_UTF32_Bit), "103 Can't use both _XMP_UTF16_Bit and _XMP_UTF32_Bit");
    EXPECT_EQ(refusal(kXMP_LittleEndian_Bit), "103 Can't use _XMP_LittleEndian_Bit by itself");
    EXPECT_EQ(refusal(kExactPacketLength | kThumbnailRoom), "103 Inconsistent options for exact size serialize");
    EXPECT_EQ(refusal(kExactPacketLength | kXMP_UTF32_Bit, 4002),
              "103 Exact size must be a multiple of the Unicode element");
    EXPECT_EQ(refusal(kReadOnlyPacket | kOmitPacketWrapper), "103 Inconsistent options for read-only packet");
    EXPECT_EQ(refusal(kOmitPacketWrapper | kThumbnailRoom), "103 Inconsistent options for non-packet serialize");
    EXPECT_EQ(refusal(kOmitMetaElement | kIncludeRDFDigest), "103 Inconsistent options for x:xmpmeta serialize");
    EXPECT_EQ(refusal(0, 0x10000000), "103 Outrageously large padding size");
}

/// Setters refuse RDF's own names and the reader makes no nodes of them, so the tests that need one add it by hand.
XMP_Node& nodeAt(XMPMeta& meta, std::string_view path) {
    return *FindNode(meta.tree, ExpandXPath(kTest, path));
}

TEST(Writing, AResourceQualifierToleratesOnlyAttributes) {
    XMPMeta meta;
    meta.SetProperty(kTest, "s/t:f", "1");
    nodeAt(meta, "s").addQualifier(makeNode("rdf:resource", "urn:x"));
    // The bars stand for newlines and the dots for indents. An element with rdf:resource has to
    // stay empty, so even the full layout writes the field as an attribute.
    EXPECT_NE(meta.SerializeToBuffer({0, 0, "|", "."}).find("|...<t:s rdf:resource=\"urn:x\"|.... t:f=\"1\"/>|"),
              std::string::npos);
    meta.SetProperty(kTest, "s/t:g/t:h", "2");
    EXPECT_EQ(FAILURE_OF(meta.SerializeToBuffer()), "202 Can't mix rdf:resource and complex fields");
    EXPECT_EQ(FAILURE_OF(meta.SerializeToBuffer({kCompactLayout})),
              "202 Can't mix rdf:resource qualifier and element fields");
    // The struct field t:g is still there, so the new message shows that general qualifiers are
    // checked before fields.
    meta.SetProperty(kTest, "s/?t:q", "3");
    EXPECT_EQ(FAILURE_OF(meta.SerializeToBuffer()), "202 Can't mix rdf:resource and general qualifiers");
}

TEST(Writing, NoAttributeIsWrittenTwice) {
    XMPMeta meta;
    meta.SetProperty(kTest, "link", "urn:x", kXMP_PropValueIsURI);
    // The URI value is itself written as rdf:resource, so this qualifier would repeat the
    // attribute.
    nodeAt(meta, "link").addQualifier(makeNode("rdf:resource", "urn:y"));
    EXPECT_EQ(FAILURE_OF(meta.SerializeToBuffer()), "202 Can't mix rdf:resource qualifier and URI value");
    meta.Erase();
    // The compact layout would make this simple property an attribute of the outer
    // rdf:Description, which already has an rdf:about.
    findOrCreateSchemaNode(meta.tree, kRDFNamespace).children.append(makeNode("rdf:about", "urn:x"));
    EXPECT_EQ(FAILURE_OF(meta.SerializeToBuffer({kCompactLayout})), "202 Can't write rdf:about as a property");
}

TEST(Writing, TheDefaultLanguageIsSwappedToTheFront) {
    XMPMeta meta;
    meta.SetLocalizedText(kTest, "l", "", "de", "d");
    meta.SetLocalizedText(kTest, "l", "", "fr", "f");
    // The items are now 'd' for x-default, 'd' for de and 'f' for fr. Relabelling the first and
    // third puts the default last; serializing then exchanges these two in the tree itself and
    // leaves de in the middle.
    meta.SetProperty(kTest, "l[1]/?xml:lang", "it");
    meta.SetProperty(kTest, "l[3]/?xml:lang", "x-default");
    meta.SerializeToBuffer();
    EXPECT_EQ(outline(meta.tree), "t:l=Lang['f'(xml:lang='x-default') 'd'(xml:lang='de') 'd'(xml:lang='it')]");

    // Setters refuse an item without a language; a tree made by hand may still hold one.
    meta.SetProperty(kTest, "l[1]/?xml:lang", "de");
    EXPECT_EQ(FAILURE_OF(meta.SetArrayItem(kTest, "l", 1, "none", kXMP_InsertBeforeItem)),
              "102 Alt-text array item has no language qualifier");
    // The first children[0] is the schema node and the second the array l, so the bare item gets
    // in front without passing a setter's checks.
    meta.tree.children[0].children[0].children.insert(0, makeNode(kArrayItemName, "none"));
    EXPECT_EQ(FAILURE_OF(meta.SerializeToBuffer()), "203 AltText array items must have an xml:lang qualifier");
}

TEST(Writing, AwkwardPacketsStayReadable) {
    for (const char* properties : {"<odd:a xmlns:odd='urn:a&amp;b&lt;&quot;'>1</odd:a>",
                                   "<t:a xml:lang='en'><rdf:Description t:f='1' xml:lang='de'/></t:a>"}) {
        XMPMeta meta;
        parse(meta, packetOf(properties));
        // Two empty trees would have equal outlines, so a packet that yields nothing must fail
        // here.
        ASSERT_FALSE(meta.tree.children.empty());
        EXPECT_EQ(outlineOf(meta.SerializeToBuffer({kCompactLayout})), outline(meta.tree));
    }
}

/// Fills an object, through its setters, with every kind of node.
class RandomTree {
public:
    // All the work is done during construction. A seed gives the same random numbers on each run,
    // as the standard fixes the sequence of std::mt19937. There are 0 to 5 properties, each in one
    // of two schemas.
    RandomTree(XMPMeta& meta, unsigned seed) : meta_(meta), random_(seed) {
        meta_.SetObjectName(text());
        for (size_t i = below(6); i > 0; --i) {
            schema_ = below(2) ? kTest : standardURI("vxRaw");
            fill("p" + std::to_string(i), 4);
        }
    }

private:
    size_t below(size_t bound) { return random_() % bound; }

    std::string text() {
        // An XML reader turns a raw carriage return into a newline, and a raw tab or newline in an
        // attribute into a space, so these need character references. U+1F4F7 takes a surrogate
        // pair in UTF-16, and the last piece is plain text whose ampersand must be escaped.
        constexpr const char* kPieces[] = {"a",   " ",  "\t", "\n", "\r",         "&",    "<",
                                           "]]>", "\"", "'",  "é",  "\U0001F4F7", "&#x1;"};
        std::string result;
        for (size_t i = below(5); i > 0; --i) result += kPieces[below(std::size(kPieces))];
        return result;
    }

    void fill(const std::string& path, int depth, bool mayHaveLanguage = true) {
        constexpr OptionBits kForms[] = {0,
                                         kXMP_PropValueIsURI,
                                         kXMP_PropValueIsStruct,
                                         kUnorderedArray,
                                         kOrderedArray,
                                         kAlternateArray,
                                         kAltTextArray};
        // At depth 0, and otherwise one time in four, the choice is between the first two forms,
        // which have no children; this ends the recursion. The order of kForms therefore matters.
        const OptionBits form = kForms[below(depth > 0 && below(4) ? std::size(kForms) : 2)];
        const std::string value = text();
        meta_.SetProperty(schema_, path, form & kCompositeMask ? std::nullopt : XMPMeta::Value(value), form);

        if (form == kAltTextArray) {
            for (const char* language : {"en-GB", "de"}) meta_.SetLocalizedText(schema_, path, "", language, text());
        } else if (form & kCompositeMask) {
            // There are up to 3 children. Array indices start at 1 and rise, so each item is set
            // just past the last one.
            for (size_t i = 1, count = below(4); i <= count; ++i) {
                const std::string number = std::to_string(i);
                // Alternatives that all had a language would be read as alt-text.
                fill(path + (form & kArrayFormMask ? '[' + number + ']' : "/dc:f" + number), depth - 1,
                     form != kAlternateArray);
            }
        }
        if (mayHaveLanguage && below(5) == 0) meta_.SetProperty(schema_, path + "/?xml:lang", "fr");
        // A qualifier is filled like any other node, so it may be composite and have qualifiers
        // too; the lower depth keeps this finite.
        if (depth > 0 && below(5) == 0) fill(path + (below(3) ? "/?exif:q" : "/?rdf:type"), depth - 1);
    }

    XMPMeta& meta_;
    std::mt19937 random_;
    std::string_view schema_;
};

TEST(Writing, RandomTreesSurviveEveryLayoutAndEncoding) {
    for (unsigned seed = 0; seed < 100; ++seed) {
        XMPMeta meta;
        RandomTree(meta, seed);
        meta.Sort();
        for (const OptionBits layout :
             {kCompactLayout, 0u, kCanonicalLayout, kCompactLayout | kOmitFormatting | kOmitPacketWrapper}) {
            for (const OptionBits encoding : {0u, kXMP_UTF16_Bit, kXMP_UTF16_Bit | kXMP_LittleEndian_Bit,
                                              kXMP_UTF32_Bit, kXMP_UTF32_Bit | kXMP_LittleEndian_Bit}) {
                XMPMeta copy;
                // The client refuses to go on, so even a recoverable problem makes parse throw and
                // fails the test.
                copy.SetErrorCallback([](Severity, const XMP_Error&) { return false; }, 0);
                parse(copy, meta.SerializeToBuffer({layout | encoding, 4}));
                copy.Sort();  // The compact layout writes attributes before elements.
                ASSERT_EQ(dump(copy), dump(meta)) << "seed " << seed << ", options " << (layout | encoding);
            }
        }
    }
}

}  // namespace
}  // namespace qf::xmp::test
