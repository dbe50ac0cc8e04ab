/*
 * Checks how path texts become steps, how steps find nodes, and how paths are put together from
 * parts. ExpandXPath needs a schema and registered prefixes but no tree, so syntax is tested
 * without one, while Finds goes through GetProperty on a parsed packet. Name checking is compared
 * with what the XML reader accepts, because a name taken by one and refused by the other couldn't
 * be both set and read back.
 */
#include "base/utf.h"
#include "xmp/core/languages.h"
#include "xmp/core/names.h"
#include "xmp/core/rdf/expat_adapter.h"
#include "xmp/trees.h"

namespace qf::xmp::test {
namespace {

/// The steps after the schema, each as its kind and its text.
std::string stepsOf(const std::string& path) {
    std::string text;
    for (const XPathStepInfo& step : ExpandXPath(kTest, path)) {
        // The number is the kind of step, as the cases below show: 1 a name, 2 a qualifier, 3 an
        // index, 4 last(), 5 a selector by qualifier and 6 a selector by field. So "a[1]" gives
        // "1t:a 3[1]".
        if (step.kind != kXMP_SchemaStep) text += (text.empty() ? "" : " ") + std::to_string(step.kind) + step.text;
    }
    return text;
}

TEST(Path, Expands) {
    // A first name without a prefix gets that of the schema, and @xml:lang becomes ?xml:lang. The
    // slash around brackets and the star before them may be left out or written. Inside quotes, a
    // doubled quote, a bracket and a slash belong to the value and don't end the step.
    expectAll(stepsOf, {
                           {"a", "1t:a"},
                           {"t:é·/dc:b/?t:c/@xml:lang", "1t:é· 1dc:b 2?t:c 2?xml:lang"},
                           {"a[1]/[2]/*[3]*[last()]t:b", "1t:a 3[1] 3[2] 3[3] 4[last()] 1t:b"},
                           {"a[@xml:lang=\"en\"][t:f='it''s ]/']", "1t:a 5[?xml:lang=\"en\"] 6[t:f='it''s ]/']"},
                       });
}

TEST(Path, Refuses) {
    // The expected text is the error number and its message. The last path has 200,001 steps and
    // must end in an ordinary error.
    expectAll(stepsOf, {
                           {"", "102 Empty initial XPath step"},
                           {"/a", "102 Empty initial XPath step"},
                           {"?a", "102 Top level name must not be a qualifier"},
                           {"dc:a", "101 Schema namespace URI and prefix mismatch"},
                           {":a", "102 Empty XML name"},
                           {"a b", "102 Bad XML name"},
                           {"·a", "102 Bad XML name"},
                           {"a\xC1\x81", "4 Bad UTF-8 - overlong form"},
                           {"a\xC3", "4 Invalid UTF-8 data byte"},
                           {"a/", "102 Empty XPath step"},
                           {"a/?", "102 Empty qualified name"},
                           {"a/b", "102 Ill-formed qualified name"},
                           {"a/nobody:b", "102 Unknown namespace prefix for qualified name"},
                           {"a/*", "102 Missing '[' after '*'"},
                           {"a[1", "102 Missing ']' for integer array index"},
                           {"a[", "102 Missing ']' or '=' for array index"},
                           {"a[x]", "102 Invalid non-numeric array index"},
                           {"a[t:f=", "102 Invalid quote in array selector"},
                           {"a[t:f='x'']", "102 No terminating quote for array selector"},
                           {"a[t:f='x'", "102 Missing ']' for array index"},
                           {"a[@t:f='x']", "102 Only xml:lang allowed with '@'"},
                           {"a" + repeated("/t:a", 200'000), "102 XPath nesting too deep"},
                       });
    EXPECT_EQ(FAILURE_OF(ExpandXPath("", "a")), "101 Schema namespace URI is required");
    EXPECT_EQ(FAILURE_OF(ExpandXPath("urn:nobody", "a")), "101 Unregistered schema namespace URI");
}

/// Whether the reader takes an element of this name in the test schema.
bool isReadable(const std::string& name) {
    GenericErrorCallback quiet;
    ExpatAdapter adapter(quiet);
    adapter.FeedBytes("<t:" + name + " xmlns:t='urn:test/'/>", true);
    const XML_Node* element = adapter.root().firstChild;
    // Comparing the whole name matters because a bad character can end a name early: "a" followed
    // by a space is read as the element t:a, which isn't the name asked for.
    return element && element->qualName == "t:" + name;
}

TEST(Path, TakesTheNamesThatTheReaderTakes) {
    const auto isValid = [](const std::string& name) { return FAILURE_OF(VerifySimpleXMLName(name)).empty(); };
    constexpr char32_t kSupplementaryStride = 0x7F;
    // Tries each code point up to U+FFFF, then one in 127 to save time. As 127 is odd, the low
    // bits of the samples keep changing.
    for (char32_t c = 1; c <= kLastCodePoint; c += c < 0x10000 ? 1 : kSupplementaryStride) {
        // Surrogates have no valid UTF-8 form, and a colon would split the name into prefix and
        // local part.
        if (isSurrogate(c) || c == ':') continue;
        std::string character;
        appendUtf8(character, c);
        EXPECT_EQ(isValid(character), isReadable(character)) << "first U+" << std::hex << uint32_t{c};
        // Some characters are allowed later in a name but not first, such as the middle dot that
        // Refuses turns down at the start.
        EXPECT_EQ(isValid("a" + character), isReadable("a" + character)) << "later U+" << std::hex << uint32_t{c};
    }
}

TEST(Path, Finds) {
    XMPMeta meta;
    parse(meta,
          packetOf("<t:s><rdf:Seq><rdf:li t:f='1'/><rdf:li t:f=\"it's\"/><rdf:li t:f=''/></rdf:Seq></t:s>"
                   "<t:q><rdf:Bag><rdf:li xml:lang='en-US'>a</rdf:li><rdf:li rdf:value='b' t:k='v'/></rdf:Bag></t:q>"));
    const auto found = [&](const std::string& path) {
        const XMP_Node* node = meta.GetProperty(kTest, path);
        return node ? outline(*node) : "absent";
    };
    // A node that isn't there gives "absent", but a path that can't fit the tree is an error. So
    // s[4] on three items is absent and s[0] is refused, while none[0] is absent because the
    // search ends at the missing array. 2147483648 is one more than a signed 32-bit index holds.
    // The language in a selector is compared regardless of case.
    expectAll(found, {
                         {"s[t:f='it''s']", "{t:f='it's'}"},
                         {"s[t:f=\"\"]", "{t:f=''}"},
                         {"s[t:f='2']", "absent"},
                         {"s[4]", "absent"},
                         {"q[?xml:lang='EN-us']", "'a'(xml:lang='en-US')"},
                         {"q[?t:k='v']", "'b'(t:k='v')"},
                         {"q[last()]/?t:k", "t:k='v'"},
                         {"none[0]", "absent"},
                         {"s[0]", "102 Array index must be larger than zero"},
                         {"s[2147483648]", "102 Array index overflow"},
                         {"s[1][1]", "102 Indexing applied to non-array"},
                         {"s/t:f", "102 Named children only allowed for schemas and structs"},
                         {"q[t:f='1']", "102 Field selector must be used on array of struct"},
                     });
}

TEST(Path, Composes) {
    // The composers check their arguments without a tree, so a path can be built for a property
    // that doesn't exist. A field or qualifier must be a single name, or the result would hold
    // extra steps.
    EXPECT_EQ(ComposeArrayItemPath(kTest, "a", kXMP_ArrayLastItem), "a[last()]");
    EXPECT_EQ(ComposeQualifierPath(kTest, "a[3]", kDC, "q"), "a[3]/?dc:q");
    EXPECT_EQ(FAILURE_OF(ComposeArrayItemPath(kTest, "a", -2)), "4 Array index out of bounds");
    EXPECT_EQ(FAILURE_OF(ComposeStructFieldPath(kTest, "s", kTest, "a/t:b")), "102 The fieldName must be simple");
    EXPECT_EQ(FAILURE_OF(ComposeQualifierPath(kTest, "s", kTest, "a[1]")), "102 The qualifier name must be simple");
}

TEST(Languages, AreNormalized) {
    // The first part becomes lower case and a two-letter second part upper case. A two-letter part
    // in third place, like "tw" after "hant", stays lower case.
    expectAll(NormalizeLangValue,
              {{"EN-us", "en-US"}, {"zh-HANT-tw", "zh-hant-tw"}, {"en-gb-OED", "en-GB-oed"}, {"DE-", "de-"}});
}

}  // namespace
}  // namespace qf::xmp::test
