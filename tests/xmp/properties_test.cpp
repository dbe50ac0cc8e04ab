/*
 * Changes XMPMeta trees through the setters and deleters and compares the outcome as an outline or
 * a full dump. The main rule under test is that a setter either succeeds or leaves the tree as it
 * was, even if it would have had to create parents or remove an old value first. Further tests
 * cover alt-text, lookup by name after changes, sorting, cloning, erasing and dumping. Where a
 * tree must break the rules of the setters, a test edits nodes or option bits directly.
 */
#include "xmp/core/languages.h"
#include "xmp/core/lookup.h"
#include "xmp/trees.h"

namespace qf::xmp::test {
namespace {

// Stands for no value at all, as arrays and structs require. An empty string is a value and would
// be refused for them.
constexpr std::nullopt_t kNoValue = std::nullopt;

TEST(Properties, SettingCreatesTheWayAndDeletingClearsIt) {
    XMPMeta meta;
    // Neither t:s nor t:inner exists yet, so both are created as structs on the way to the field.
    // The control characters in the value become spaces, but the tab stays.
    meta.SetProperty(kTest, "s/t:inner/dc:f", "a\vb\x7F\t");
    meta.SetProperty(kTest, "link", "urn:x", kXMP_PropValueIsURI);
    meta.SetQualifier(kTest, "link", kTest, "note", "n");
    meta.SetQualifier(kTest, "link", kRDFNamespace, "type", "T");
    // The language is set last yet comes first in the outline, followed by rdf:type and then the
    // others.
    meta.SetQualifier(kTest, "link", standardURI("xml"), "lang", "EN-gb");
    EXPECT_EQ(outline(meta.tree),
              "t:s={t:inner={dc:f='a b \t'}} t:link=<urn:x>(xml:lang='en-GB' rdf:type='T' t:note='n')");

    // Without kXMP_DeleteExisting the simple qualifier couldn't become an array, because its form
    // would clash with the one requested.
    meta.SetQualifier(kTest, "link", kTest, "note", kNoValue, kXMP_DeleteExisting | kUnorderedArray);
    EXPECT_EQ(outline(*meta.GetQualifier(kTest, "link", kTest, "note")), "t:note=Bag[]");
    for (const char* name : {"?t:note", "?xml:lang"}) meta.DeleteProperty(kTest, std::string("link/") + name);
    meta.DeleteQualifier(kTest, "link", kRDFNamespace, "type");
    // Comparing the whole option word shows that the bits for having qualifiers, a language and a
    // type went away with the qualifiers themselves.
    EXPECT_EQ(meta.GetProperty(kTest, "link")->options, kXMP_PropValueIsURI);

    meta.DeleteStructField(kTest, "s", kTest, "inner");
    EXPECT_FALSE(meta.GetStructField(kTest, "s", kTest, "inner"));
    // The second "link" shows that deleting what isn't there is no error.
    for (const char* name : {"s", "link", "link"}) meta.DeleteProperty(kTest, name);
    EXPECT_EQ(outline(meta.tree), "");
}

TEST(Properties, ItemsGoWhereAsked) {
    const auto set = [](int32_t index, OptionBits location) {
        XMPMeta meta;
        for (const char* value : {"a", "b"}) meta.AppendArrayItem(kTest, "list", kXMP_PropArrayIsOrdered, value);
        // The failure text is appended to the items, so one string shows both the message and that
        // "ab" stayed as it was.
        const std::string failure = FAILURE_OF(meta.SetArrayItem(kTest, "list", index, "X", location));
        std::string items;
        for (const OwnedNode& item : meta.GetProperty(kTest, "list")->children) items += item->value;
        return items + failure;
    };
    EXPECT_EQ(set(1, 0), "Xb");
    EXPECT_EQ(set(kXMP_ArrayLastItem, 0), "aX");
    // For two items, index 3 is the implicit new item: setting it, or inserting before it,
    // appends. Inserting after it is refused, and 4 is out of range. Index 0 is valid just for
    // inserting after, which puts the new item in front.
    EXPECT_EQ(set(3, 0), "abX");
    EXPECT_EQ(set(0, kXMP_InsertAfterItem), "Xab");
    EXPECT_EQ(set(1, kXMP_InsertAfterItem), "aXb");
    EXPECT_EQ(set(2, kXMP_InsertAfterItem), "abX");
    EXPECT_EQ(set(kXMP_ArrayLastItem, kXMP_InsertBeforeItem), "aXb");
    EXPECT_EQ(set(3, kXMP_InsertBeforeItem), "abX");
    EXPECT_EQ(set(3, kXMP_InsertAfterItem), "ab104 Can't insert before or after implicit new item");
    EXPECT_EQ(set(0, kXMP_InsertBeforeItem), "ab104 Array index out of bounds");
    EXPECT_EQ(set(4, 0), "ab104 Array index out of bounds");
}

TEST(Properties, AFailedSetterChangesNothing) {
    XMPMeta meta;
    parse(meta,
          packetOf("<t:text>v</t:text><t:bag><rdf:Seq><rdf:li>a</rdf:li></rdf:Seq></t:bag><t:alt><rdf:Alt/></t:alt>"));
    // Setting a text on an absent array gives two items, one for x-default and one for "de". The
    // next two lines relabel them so that x-default stands second, and a setter that moved it to
    // the front before failing would show in the dump.
    meta.SetLocalizedText(kTest, "title", "", "de", "Dünen");
    meta.SetProperty(kTest, "title[1]/?xml:lang", "fr");
    meta.SetProperty(kTest, "title[2]/?xml:lang", "x-default");
    const std::string before = dump(meta);
    const auto expectRefusal = [&](const std::string& failure, const char* expected) {
        // The message is checked first, then the complete dump, which also shows option bits and
        // order that an outline might hide.
        EXPECT_EQ(failure, expected);
        EXPECT_EQ(dump(meta), before) << expected;
    };
    const auto set = [&](const char* path, XMPMeta::Value value, OptionBits options = 0) {
        return FAILURE_OF(meta.SetProperty(kTest, path, value, options));
    };
    // U+FFFF in well-formed UTF-8, so it passes the decoding that refuses C0 AF and fails on the
    // rule for XML characters.
    const char* const bad = "\xEF\xBF\xBF";
    const char* const notXML = "205 U+FFFE and U+FFFF are not allowed in XML";

    // The struct and its field would have to be created for this value, and neither may be left
    // behind.
    expectRefusal(set("new/t:f", bad), notXML);
    expectRefusal(set("text/?xml:lang", bad), notXML);
    expectRefusal(set("bag[2]", "\xC0\xAF"), "4 Bad UTF-8 - overlong form");
    // The old array must survive although its deletion was requested, so the new value has to be
    // checked before anything is removed.
    expectRefusal(set("bag", bad, kXMP_DeleteExisting), notXML);
    // The bag has one item, so [2] names the implicit new one and [3] names nothing.
    expectRefusal(set("bag[3]", "x"), "102 Specified property does not exist");
    expectRefusal(set("new/t:f[1]", "x"), "102 Indexing applied to non-array");
    expectRefusal(set("bag", "x", kXMP_PropValueIsURI), "102 Composite nodes can't have values");
    expectRefusal(set("text", kNoValue, kXMP_PropValueIsStruct), "102 Composite nodes can't have values");
    expectRefusal(set("bag", kNoValue, kUnorderedArray), "102 Requested and existing composite form mismatch");
    // This bit records that a node has a language qualifier, so callers may not set it themselves.
    expectRefusal(set("new", "x", kXMP_PropHasLang), "103 Unrecognized option flags");
    expectRefusal(set("new", "x", kOrderedArray), "103 Structs and arrays can't have string values");
    expectRefusal(set("new", kNoValue, kCompositeMask), "103 IsStruct and IsArray options are mutually exclusive");
    expectRefusal(set("new", kNoValue, kOrderedArray | kXMP_PropValueIsURI),
                  "103 Structs and arrays can't have \"value\" options");
    // There is no dc schema node yet, so a failed append must not leave an empty one.
    expectRefusal(FAILURE_OF(meta.AppendArrayItem(kDC, "subject", kUnorderedArray, bad)), notXML);
    expectRefusal(FAILURE_OF(meta.AppendArrayItem(kTest, "new", 0, "x")),
                  "103 Explicit arrayOptions required to create new array");
    expectRefusal(FAILURE_OF(meta.AppendArrayItem(kTest, "bag", kXMP_PropValueIsStruct, "x")),
                  "103 Only array form flags allowed for arrayOptions");
    expectRefusal(FAILURE_OF(meta.AppendArrayItem(kTest, "bag[5]", kOrderedArray, "x")),
                  "102 Failure creating array node");
    expectRefusal(FAILURE_OF(meta.SetArrayItem(kTest, "new", 1, "x")), "102 Specified array does not exist");
    expectRefusal(FAILURE_OF(meta.SetArrayItem(kTest, "text", 1, "x")), "102 The named property is not an array");
    expectRefusal(FAILURE_OF(meta.SetQualifier(kTest, "new", kTest, "q", "x")),
                  "102 Specified property does not exist");
    // Covers the three starting points: no array, an empty one and one with texts. In each, a bad
    // text and a bad language must fail before an array or an item is added.
    for (const char* name : {"new", "alt", "title"}) {
        expectRefusal(FAILURE_OF(meta.SetLocalizedText(kTest, name, "", "en", bad)), notXML);
        expectRefusal(FAILURE_OF(meta.SetLocalizedText(kTest, name, "", bad, "x")), notXML);
    }
    expectRefusal(FAILURE_OF(meta.SetLocalizedText(kTest, "bag", "", "en", "x")),
                  "102 Localized text array is not alt-text");

    // Each item of alt-text stays a simple text with a language.
    const char* const noLanguage = "102 Alt-text array item has no language qualifier";
    expectRefusal(set("title[2]", kNoValue, kXMP_DeleteExisting | kXMP_PropValueIsStruct),
                  "102 Alt-text array item is not simple");
    // Replacing the item would discard its language along with its old value. The cases after it
    // break the same rule by adding an item, by inserting or appending one, or by deleting the
    // qualifier.
    expectRefusal(set("title[2]", "x", kXMP_DeleteExisting), noLanguage);
    expectRefusal(set("title[3]", "x"), noLanguage);
    expectRefusal(FAILURE_OF(meta.SetArrayItem(kTest, "title", 1, "x", kXMP_InsertAfterItem)), noLanguage);
    expectRefusal(FAILURE_OF(meta.AppendArrayItem(kTest, "title", 0, "x")), noLanguage);
    expectRefusal(FAILURE_OF(meta.DeleteQualifier(kTest, "title[1]", standardURI("xml"), "lang")), noLanguage);
}

TEST(Properties, LocalizedTextIsChosenOnlyAmongTextsInALanguage) {
    // Setters keep every item of alt-text a simple text with a language, so the trees that the getter refuses are made
    // by hand. One such item spoils the array even when another has the language asked for.
    OwnedNode composite = makeLangItem("fr", {});
    composite->options |= kXMP_PropValueIsStruct;
    std::pair<OwnedNode, const char*> cases[] = {
        {std::move(composite), "102 Alt-text array item is not simple"},
        {makeNode(kArrayItemName, "none"), "102 Alt-text array item has no language qualifier"},
    };
    for (auto& [item, failure] : cases) {
        XMPMeta meta;
        meta.SetLocalizedText(kTest, "l", "", "de", "d");
        // Shows that the lookup works before the item is added, so the failure below comes from
        // that item alone.
        EXPECT_EQ(meta.GetLocalizedText(kTest, "l", "", "de")->value, "d");
        // Writes to the child list directly, because SetProperty and AppendArrayItem would refuse
        // such an item.
        FindNode(meta.tree, ExpandXPath(kTest, "l"))->children.append(std::move(item));
        EXPECT_EQ(FAILURE_OF(meta.GetLocalizedText(kTest, "l", "", "de")), failure);
    }
}

TEST(Properties, ManyNamesStayFindable) {
    // Enough names to make a lookup other than a plain scan worthwhile. Deleting 0, 3, 6 and so on
    // removes 100 nodes and sorting reorders the other 200, so anything remembered about where a
    // name is found has to follow both changes.
    constexpr int kCount = 300;
    XMPMeta meta;
    const auto name = [](int i) { return "p" + std::to_string(i); };
    for (int i = 0; i < kCount; ++i) meta.SetProperty(kTest, name(i), name(i));
    for (int i = 0; i < kCount; i += 3) meta.DeleteProperty(kTest, name(i));
    meta.Sort();
    for (int i = 0; i < kCount; ++i) {
        const XMP_Node* node = meta.GetProperty(kTest, name(i));
        // An absent node and an empty value look the same here, which does no harm because the
        // remaining values aren't empty.
        EXPECT_EQ(node ? node->value : "", i % 3 == 0 ? "" : name(i));
    }
}

TEST(Tree, SortsCanonically) {
    XMPMeta meta;
    parse(meta, packetOf("<t:z><rdf:Bag><rdf:li t:b='' t:a=''/><rdf:li>b</rdf:li><rdf:li xml:lang='fr'>a</rdf:li>"
                         "<rdf:li>a</rdf:li></rdf:Bag></t:z>"
                         "<t:y><rdf:Seq><rdf:li>b</rdf:li><rdf:li>a</rdf:li></rdf:Seq></t:y>"
                         "<dc:x rdf:parseType='Resource'><rdf:value/><dc:q/><rdf:type/><xml:lang/></dc:x>"));
    // Created as a plain alternate array, so that an item without a language is allowed. The
    // alt-text bit is added by hand after the items.
    meta.AppendArrayItem(kTest, "l", kAlternateArray, "none");
    for (const char* language : {"fr", "x-default", "de", "x-default"}) {
        meta.AppendArrayItem(kTest, "l", 0, "");
        meta.SetProperty(kTest, "l[last()]/?xml:lang", language);
    }
    // Setters keep a language on every item of alt-text, but the order copes with a tree made by hand.
    FindNode(meta.tree, ExpandXPath(kTest, "l"))->options |= kXMP_PropArrayIsAltText;
    meta.Sort();
    // Schemas and properties come in order of name, and a Seq keeps its order. Bag items are
    // sorted by value with the struct last, and the two items "a" stay in the order they were
    // read. In alt-text both x-default items come first, then the languages by name, then the item
    // without one.
    EXPECT_EQ(outline(meta.tree),
              "dc:x=''(xml:lang='' rdf:type='' dc:q='') "
              "t:l=Lang[''(xml:lang='x-default') ''(xml:lang='x-default') ''(xml:lang='de') ''(xml:lang='fr') 'none'] "
              "t:y=Seq['b' 'a'] t:z=Bag['a'(xml:lang='fr') 'a' 'b' {t:a='' t:b=''}]");
}

TEST(Tree, ClonesAndErases) {
    XMPMeta meta;
    int reports = 0;
    // Returns true, so reading goes on after each report.
    meta.SetErrorCallback([&](Severity, const XMP_Error&) { return ++reports > 0; }, 0);
    parse(meta, packetOf("<t:s t:full='x' t:empty=''/><t:hollow t:empty=''/><t:q xml:lang='en'>v</t:q>"));
    meta.SetObjectName("photo");
    EXPECT_EQ(FAILURE_OF(meta.SetObjectName("\xFF")), "4 Invalid UTF-8 sequence length");

    XMPMeta copy;
    // Cloning must replace this content, not add to it.
    copy.SetProperty(kDC, "format", "gone");
    meta.Clone(&copy);
    // Cloning an object onto itself must not empty it first.
    meta.Clone(&meta);
    EXPECT_EQ(dump(copy), dump(meta));
    EXPECT_EQ(FAILURE_OF(meta.Clone(nullptr)), "4 Null clone pointer");
    EXPECT_EQ(FAILURE_OF(meta.Clone(&copy, 1)), "103 No options are defined yet");

    XMP_Node lean;
    // With true, empty nodes are left out: t:empty goes, and t:hollow goes too because nothing
    // remains inside it.
    CloneOffspring(meta.tree, lean, true);
    EXPECT_EQ(outline(lean), "t:s={t:full='x'} t:q='v'(xml:lang='en')");

    // Leaves a document open. Erase must drop the parser with the tree, or the next packet would
    // be read as the rest of this tag.
    parse(copy, "<unfinished", kParseMoreBuffers);
    copy.Erase();
    EXPECT_EQ(dump(copy), "Dumping XMPMeta object \"\"  (0x0)\n");
    parse(copy, packetOf("<t:a/><t:a/>"));
    EXPECT_EQ(outline(copy.tree), "t:a=''");
    EXPECT_EQ(reports, 1) << "the callback is copied, and survives Erase";
    EXPECT_EQ(meta.GetObjectName(), "photo");
}

TEST(Tree, Dumps) {
    XMPMeta meta;
    meta.SetLocalizedText(kTest, "title", "", "x-default", "café\r!");
    meta.SetProperty(kTest, "plain", "v");
    // Sets the language bit on t:plain without adding a qualifier, which the dump must point out.
    meta.tree.children[0].children[1].options |= kXMP_PropHasLang;
    // Bytes outside printable ASCII are written in hex, and neighbours share one pair of brackets:
    // é is C3 A9 and the carriage return 0D. Option words are split into names, so 0x50 is
    // hasLang, 0x40, plus hasQual, 0x10.
    EXPECT_EQ(dump(meta), R"(Dumping XMPMeta object ""  (0x0)

   t:  urn:test/  (0x80000000 : schema)
      t:title  (0x1E00 : isLangAlt isAlt isOrdered isArray)
         [1] = "caf<C3 A9 0D>!"  (0x50 : hasLang hasQual)
               ? xml:lang = "x-default"  (0x20 : isQual)
      t:plain = "v"  (0x40 : hasLang)  ** bad lang flag **
)");
    int pieces = 0;
    // A result other than zero from the callback stops the dump at once and is handed back to the
    // caller.
    EXPECT_EQ(meta.DumpObject([&](std::string_view) { return ++pieces == 2 ? 7 : 0; }), 7);
    EXPECT_EQ(pieces, 2);
}

}  // namespace
}  // namespace qf::xmp::test
