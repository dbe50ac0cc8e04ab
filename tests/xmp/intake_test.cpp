// From bytes to XML: encodings, mending, pieces, the choice of the root, and hostile documents.

#include "xmp/core/unicode.h"
#include "xmp/trees.h"

namespace qf::xmp::test {
namespace {

using namespace std::string_literals;

// The empty t:end behind the value shows whether reading got past it. When t:end is missing from
// the outline, reading stopped inside t:a.
std::string readValue(const std::string& text) {
    return outlineOf(packetOf("<t:a>" + text + "</t:a><t:end/>"));
}

TEST(Intake, MendsCarelessUTF8) {
    const auto whole = [](const std::string& value) { return "t:a='" + value + "' t:end=''"; };
    // A byte that isn't valid UTF-8 is taken as a Western single-byte character: E9 gives é, 80
    // gives €, and E2 82 without a third byte gives two characters. 81 has no character there and
    // becomes a space, as do control characters, raw or as a short hex reference; tab and line
    // feed stay. The cases without whole() aren't mended: decimal or zero-padded references,
    // overlong C0 AF and the encoded surrogate ED A0 80 end the reading, and the text before them
    // is kept.
    expectAll(readValue, {
                             {"caf\xE9, \x80\x81\x9F, é\xE2\x82", whole("café, € Ÿ, éâ‚")},
                             {"a\0b\x01\x7F\t&#x1;&#x1f;&#x7F;&#xA;&#x41;&amp;"s, whole("a b  \t   \nA&")},
                             {"a&#1;b", "t:a='a'"},
                             {"a&#x0001;b", "t:a='a'"},
                             {"a&#x;b", "t:a='a'"},
                             {"a\xC0\xAF", "t:a='a'"},
                             {"a\xED\xA0\x80", "t:a='a'"},
                         });
    // Moves the bad bytes through twenty positions, so that a scan taking several bytes at a time
    // is tried at different alignments.
    for (size_t offset = 0; offset < 20; ++offset) {
        const std::string plain(offset, '~');
        EXPECT_EQ(readValue(plain + "\x7F" + plain + "\xFF" + plain + "&#x0;" + plain + "\x1F"),
                  whole(plain + ' ' + plain + "ÿ" + plain + ' ' + plain + ' '));
    }
}

TEST(Intake, TakesWhatIsReadable) {
    const std::string packet = packetOf("<t:a>1</t:a>");
    std::string badUnit = ToUTF32(packetOf("<t:a>1$2</t:a>"), std::endian::big);
    // In big-endian UTF-32 the dollar sign is 00 00 00 24. The search finds its last byte, so
    // three back is the first, and the unit becomes 7F000024, far above the last code point
    // 10FFFF.
    badUnit[badUnit.find('$') - 3] = '\x7F';
    expectAll([](const std::string& bytes) { return outlineOf(bytes); },
              {
                  {"", ""},
                  {"no XML", ""},
                  {"\0\0\xFF\xFF junk"s, ""},
                  {packet + "\0 trailing junk <"s, "t:a='1'"},
                  {packet.substr(0, packet.find("</t:a>")), "t:a='1 '"},
                  {badUnit, "t:a='1'"},
                  {"<?xml version='1.0' encoding='ISO-8859-1'?>" + packetOf("<t:a>\xE9</t:a>"), "t:a='é'"},
                  {ToUTF32("\uFEFF<?xml version='1.0' encoding='UTF-32'?>" + packet, std::endian::little), "t:a='1'"},
                  {ToUTF16("\uFEFF" + packet, std::endian::big), "t:a='1'"},
              });

    XMPMeta meta;
    meta.ParseFromBuffer(packet.c_str(), kZeroTerminated);
    // A null buffer with a length is refused and the old tree stays. Null with length zero counts
    // as an empty document, which replaces the tree.
    EXPECT_EQ(FAILURE_OF(meta.ParseFromBuffer(nullptr, 1)), "4 Null parse buffer");
    EXPECT_EQ(outline(meta.tree), "t:a='1'");
    meta.ParseFromBuffer(nullptr, 0);
    EXPECT_EQ(outline(meta.tree), "");
}

TEST(Intake, PiecesGiveTheSameTree) {
    const auto packetWith = [](const std::string& value) {
        return "<rdf:RDF" + declaration("rdf") + declaration("t") + "><rdf:Description t:a='" + value + "'><t:b>" +
               value + "</t:b></rdf:Description></rdf:RDF>";
    };
    const std::string clean = packetWith("é€\U0001F4F7&amp;&#xD;");
    // Damage is put in the UTF-8 packet alone. There E2 82 and F0 are cut short by what follows,
    // so a piece that ends behind them can't be judged before the next one arrives. In UTF-16,
    // U+1F4F7 takes two units, which a cut can separate.
    for (const std::string& packet : {"\uFEFF" + packetWith("é€\U0001F4F7\xE9\xE2\x82&#x1;&#x1F;&lt;\xFF\x01\xF0"),
                                      ToUTF16(clean, std::endian::big), ToUTF16(clean, std::endian::little),
                                      ToUTF32(clean, std::endian::big), ToUTF32(clean, std::endian::little)}) {
        const std::string expected = outlineOf(packet);
        // A packet that read as nothing would match itself at each cut and prove nothing.
        ASSERT_NE(expected.find("t:b='é€\U0001F4F7"), std::string::npos) << expected;

        XMPMeta meta;
        // Returning false turns a reported problem into an exception, which fails the test.
        meta.SetErrorCallback([](Severity, const XMP_Error&) { return false; }, 0);
        // Both ends are included, so either piece can be empty. The piece without
        // kParseMoreBuffers ends the document, which lets one object serve for the next cut.
        for (size_t cut = 0; cut <= packet.size(); ++cut) {
            parse(meta, packet.substr(0, cut), kParseMoreBuffers);
            parse(meta, packet.substr(cut));
            ASSERT_EQ(outline(meta.tree), expected) << "cut at " << cut;
        }
        for (const char& byte : packet) parse(meta, {&byte, 1}, kParseMoreBuffers);
        parse(meta, "");
        EXPECT_EQ(outline(meta.tree), expected);
    }
}

TEST(Intake, ChoosesTheRoot) {
    const auto rdf = [](const std::string& name) { return packetOf("<t:" + name + "/>"); };
    const auto meta = [](const std::string& content) {
        return "<x:xapmeta" + declaration("x") + '>' + content + "</x:xapmeta>";
    };
    // RDF inside x:xapmeta wins over bare RDF that comes earlier. Among bare ones the shallower
    // wins, then the first, so "near" beats both the earlier "deep" and the later "late".
    EXPECT_EQ(outlineOf("<svg>" + rdf("bare") + meta(rdf("wrapped")) + "</svg>"), "t:wrapped=''");
    EXPECT_EQ(outlineOf("<svg><g>" + rdf("deep") + "</g>" + rdf("near") + rdf("late") + "</svg>"), "t:near=''");
    EXPECT_EQ(outlineOf("<svg>" + rdf("bare") + "<g>" + meta(rdf("wrapped")) + "</g></svg>", kParseRequireMetaElement),
              "t:wrapped=''");
    EXPECT_EQ(outlineOf(rdf("bare"), kParseRequireMetaElement), "");
    EXPECT_EQ(outlineOf("<txmp:XMP_Packet xmlns:txmp='urn:txmp'" + declaration("rdf") + declaration("t") +
                        "><rdf:Description t:old=''/></txmp:XMP_Packet>"),
              "t:old=''");
}

TEST(Intake, NestingIsLimited) {
    const auto nested = [](size_t depth) {
        return packetOf(repeated("<t:s rdf:parseType='Resource'>", depth) + repeated("</t:s>", depth));
    };
    XMPMeta meta;
    parse(meta, nested(998));
    EXPECT_TRUE(meta.DoesPropertyExist(kTest, "s" + repeated("/t:s", 997)));
    // What was read at the greatest permitted depth must also survive being written and read
    // again. The meta element is left out because it would wrap the RDF in one more level.
    parse(meta, meta.SerializeToBuffer({kOmitMetaElement}));

    EXPECT_EQ(outlineOf(nested(999)), "201 XML nesting too deep");
    // The limit acts while pieces are still coming in, not at the end. The namespace declared
    // before the failure stays registered, and the next parse starts a new document instead of
    // continuing this one.
    EXPECT_EQ(FAILURE_OF(parse(meta, "<a xmlns:kept='urn:kept'>" + repeated("<a>", 200'000), kParseMoreBuffers)),
              "201 XML nesting too deep");
    EXPECT_EQ(registeredNamespaces().GetPrefix("urn:kept"), "kept:");
    parse(meta, packetOf("<t:fresh/>"));
    EXPECT_EQ(outline(meta.tree), "t:fresh=''");
}

TEST(Intake, WhatIsWrittenOnceCannotBeRepeatedWithoutEnd) {
    // Written once but used by 1000 items, this text would grow to 50 million characters in the
    // tree: as the prefix of an attribute name, as the namespace in a type, or as a default
    // attribute value.
    const std::string huge(50'000, 'h');
    const auto list = [](const std::string& declarations, std::string_view item) {
        return packetOf("<t:l><rdf:Bag " + declarations + '>' + repeated(item, 1000) + "</rdf:Bag></t:l>");
    };
    const std::string refused = "201 XML expansion too large";
    // The outline is cut to 40 characters so that a failing case doesn't print megabytes.
    expectAll([](const std::string& packet) { return outlineOf(packet).substr(0, 40); },
              {
                  {list("xmlns:" + huge + "='urn:huge' xmlns:a='urn:huge'", "<rdf:li a:f=''/>"), refused},
                  {list("xmlns:a='urn:" + huge + '\'', "<rdf:li><a:Type/></rdf:li>"), refused},
                  {"<!DOCTYPE a [<!ATTLIST rdf:li t:f CDATA '" + huge + "'>]>" + list("", "<rdf:li/>"), refused},
              });
}

TEST(Intake, EntitiesNeitherExplodeNorReadFiles) {
    std::string entities = "<!ENTITY e0 '" + repeated("lol", 100) + "'>";
    for (int level = 1; level <= 9; ++level) {
        entities +=
            "<!ENTITY e" + std::to_string(level) + " '" + repeated("&e" + std::to_string(level - 1) + ';', 10) + "'>";
    }
    // Fully expanded, e9 would be 300 characters times ten to the ninth, or 300 billion. The test
    // leaves open whether the packet is refused or cut short, as long as the result stays small.
    const std::string bomb = outlineOf("<!DOCTYPE a [" + entities + "]>" + packetOf("<t:a>&e9;</t:a>"));
    EXPECT_LT(bomb.size(), 20'000'000u);
    // The reference to an external entity yields nothing, and the text around it is kept.
    EXPECT_EQ(outlineOf("<!DOCTYPE a [<!ENTITY e SYSTEM 'file:///etc/passwd'>]>" + packetOf("<t:a>[&e;]</t:a>")),
              "t:a='[]'");
}

}  // namespace
}  // namespace qf::xmp::test
