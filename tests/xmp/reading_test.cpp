// From RDF to the tree: the grammar, what it turns down, and the normalisation afterwards.

#include "xmp/trees.h"

namespace qf::xmp::test {
namespace {

/// The outline, followed by each problem that was reported.
std::string readReporting(const std::string& packet) {
    XMPMeta meta;
    std::string reports;
    // Throwing the error inside FAILURE_OF turns it into the usual number and message. The comma
    // then returns true, so reading continues, and the limit 0 lets several problems of one packet
    // be reported.
    meta.SetErrorCallback(
        [&](Severity, const XMP_Error& error) { return reports += " ! " + FAILURE_OF(throw error), true; }, 0);
    parse(meta, packet);
    // The name of the tree is its rdf:about value, shown in front when it isn't empty. Reports
    // follow in the order they came.
    return (meta.tree.name.empty() ? "" : meta.tree.name + ": ") + outline(meta.tree) + reports;
}

// For cases that need no more than properties. Those about rdf:about or several descriptions call
// readReporting themselves.
std::string readProperties(const std::string& properties) {
    return readReporting(packetOf(properties));
}

TEST(Reading, EveryFormOfProperty) {
    // Comments and processing instructions vanish, and the text around them is joined with its
    // spaces kept. Attributes on an empty property become fields, but with rdf:value or
    // rdf:resource they become qualifiers of that value. Numbered items keep document order, so
    // rdf:_9 before rdf:_2 stays first. An Alt becomes alt-text, with x-default moved to the
    // front, if its items all have a language; one without leaves it a plain Alt. An old dc
    // namespace is mapped to the current one, and a prefix already taken gets a new name, t_1_.
    expectAll(
        readProperties,
        {
            {"<t:a rdf:ID='i' rdf:datatype='d' xml:lang='EN'> x<!-- c --><?pi?><![CDATA[<y>]]>&amp;</t:a>",
             "t:a=' x<y>&'(xml:lang='en')"},
            {"<t:a/><t:b rdf:resource='urn:x' t:q='1'/><t:c t:f='1' xml:lang='de' t:g='2' rdf:nodeID='n'/><t:d "
             "rdf:value='v' t:q='1'/>",
             "t:a='' t:b=<urn:x>(t:q='1') t:c={t:f='1' t:g='2'}(xml:lang='de') t:d='v'(t:q='1')"},
            {"<t:a> <rdf:Seq rdf:_9='x'><rdf:_2>y</rdf:_2> <rdf:li><rdf:Bag/></rdf:li></rdf:Seq> </t:a>",
             "t:a=Seq['x' 'y' Bag[]]"},
            {"<t:a><rdf:Description t:f='1'><t:g>2</t:g></rdf:Description></t:a>", "t:a={t:f='1' t:g='2'}"},
            {"<t:a xml:lang='en'><t:Kind t:f='1'/></t:a>", "t:a={t:f='1'}(xml:lang='en' rdf:type=<urn:test/Kind>)"},
            {"<t:a rdf:parseType='Resource'><t:q>x</t:q><rdf:type>T</rdf:type><rdf:value "
             "xml:lang='en'><rdf:Bag/></rdf:value></t:a>",
             "t:a=Bag[](xml:lang='en' t:q='x' rdf:type='T')"},
            {"<t:a><rdf:Alt><rdf:li xml:lang='de'>d</rdf:li><rdf:li xml:lang='x-default'>x</rdf:li></rdf:Alt></t:a>",
             "t:a=Lang['x'(xml:lang='x-default') 'd'(xml:lang='de')]"},
            {"<t:a><rdf:Alt><rdf:li>d</rdf:li><rdf:li xml:lang='x-default'>x</rdf:li></rdf:Alt></t:a>",
             "t:a=Alt['d' 'x'(xml:lang='x-default')]"},
            {"<iX:changes><rdf:Bag/></iX:changes>", ""},
            {"<old:format xmlns:old='http://purl.org/dc/1.1/'>f</old:format><a xmlns='urn:me@default'/><t:b "
             "xmlns:t='urn:clash'/>",
             "dc:format='f' _dflt_:a='' t_1_:b=''"},
        });
}

TEST(Reading, DamagedPropertiesAreReportedAndPassedOver) {
    // Each case shows what survives as well as the report. A duplicate leaves the first value in
    // place. Some problems drop the property, such as an unsupported parseType, while others drop
    // the offending part: with a stray attribute or child, the text "xy" remains. If the structure
    // fails after the node was made, an empty property may stay, as in "x" before a Bag. Where
    // rdf:value brings its own language and qualifiers, those of the inner element win and the
    // outer ones are reported as duplicates.
    expectAll(readProperties,
              {
                  {"<t:a>1</t:a><t:a>2</t:a>", "t:a='1' ! 203 Duplicate property or field node"},
                  {"junk<t:a/>", "t:a='' ! 202 Expected property element node not found"},
                  {"<a/>", " ! 202 XML namespace required for all elements and attributes"},
                  {"<rdf:bagID/>", " ! 202 Invalid property element name"},
                  {"<rdf:li/><rdf:value/>", " ! 202 Misplaced rdf:li element ! 202 Misplaced rdf:value element"},
                  {"<t:a><rdf:Bag><rdf:_x/></rdf:Bag></t:a>",
                   "t:a=Bag[] ! 202 Array items cannot have arbitrary child names"},
                  {"<t:a rdf:parseType='Literal'/>", " ! 203 ParseTypeLiteral property element not allowed"},
                  {"<t:a rdf:parseType='Collection'/>", " ! 203 ParseTypeCollection property element not allowed"},
                  {"<t:a rdf:parseType='resource'/>", " ! 203 ParseTypeOther property element not allowed"},
                  {"<t:a rdf:parseType='Resource' t:q=''/>",
                   "t:a={} ! 202 Invalid attribute for ParseTypeResource property element"},
                  {"<t:a rdf:datatype='d' t:q=''>x<t:b/>y</t:a>",
                   "t:a='xy' ! 202 Invalid attribute for literal property element ! 202 Invalid child of literal "
                   "property element"},
                  {"<t:a>x<rdf:Bag/></t:a>", "t:a='' ! 202 Children of resource property element must be XML elements"},
                  {"<t:a><b/></t:a>", "t:a='' ! 203 All XML elements must be in a namespace"},
                  {"<t:a><rdf:Bag/><rdf:Seq/></t:a>", "t:a=Bag[] ! 202 Invalid child of resource property element"},
                  {"<t:a t:q=''>x</t:a>", " ! 202 Nested content not allowed with rdf:resource or property attributes"},
                  {"<t:a rdf:nodeID='' rdf:resource=''/>",
                   " ! 202 Empty property element can't have both rdf:resource and rdf:nodeID"},
                  {"<t:a rdf:resource='' rdf:value=''/>",
                   " ! 203 Empty property element can't have both rdf:value and rdf:resource"},
                  {"<t:a rdf:about=''/>", " ! 202 Unrecognized attribute of empty property element"},
                  {"<t:a xml:lang='de' rdf:parseType='Resource'><t:q>outer</t:q><rdf:value rdf:value='v' xml:lang='en' "
                   "t:q='inner'/></t:a>",
                   "t:a='v'(xml:lang='en' t:q='inner') ! 203 Duplicate xml:lang for rdf:value element ! 203 Duplicate "
                   "qualifier"},
                  {"<t:a><t:Kind><rdf:value rdf:value='v' rdf:type='T'/></t:Kind></t:a>",
                   "t:a='v'(rdf:type='T') ! 203 Duplicate qualifier node"},
              });
}

// When rdf:value is folded into its parent, the parent takes over long child and qualifier lists,
// and searching by name must still work on them.
TEST(Reading, AValueTakesAlongLongListsOfFieldsAndQualifiers) {
    std::string fields;
    for (int i = 0; i < 100; ++i) fields += " t:f" + std::to_string(i) + "='v'";
    XMPMeta meta;
    // In t:s the value has fields and no rdf:value of its own, so the fields move up and t:s
    // becomes a struct. In t:q the inner rdf:value gives an empty text, and the 100 attributes
    // become qualifiers beside the language and the type.
    parse(meta, packetOf("<t:s rdf:parseType='Resource'><rdf:value" + fields + "/></t:s>" +
                         "<t:q xml:lang='en'><t:Kind><rdf:value rdf:value=''" + fields + "/></t:Kind></t:q>"));
    // Deletes from the list that was taken over: 99 fields must remain, and the deleted name must
    // not be found again.
    meta.DeleteProperty(kTest, "s/t:f7");
    EXPECT_EQ(meta.GetProperty(kTest, "s")->children.size(), 99u);
    EXPECT_FALSE(meta.DoesPropertyExist(kTest, "s/t:f7"));
    EXPECT_TRUE(meta.DoesPropertyExist(kTest, "q/?rdf:type"));
    // The language and the type must stay in front of the hundred others.
    EXPECT_TRUE(
        outline(*meta.GetProperty(kTest, "q")).starts_with("t:q=''(xml:lang='en' rdf:type=<urn:test/Kind> t:f0="));
}

TEST(Reading, DescriptionsAddUp) {
    // Uses rdfOf because these cases write their own descriptions. The first rdf:about that isn't
    // empty names the tree, and an empty one agrees with it. A different one, "two", is reported,
    // but its properties are still added. Properties are grouped by schema, so t:c comes before
    // dc:b although it was read later.
    expectAll([](const std::string& content) { return readReporting(rdfOf(content)); },
              {
                  {"<rdf:Description about='one' t:a='1'/><rdf:Description rdf:about='' dc:b='2'/><rdf:Description "
                   "rdf:about='two' t:c='3'/>",
                   "one: t:a='1' t:c='3' dc:b='2' ! 203 Mismatched top level rdf:about values"},
                  {"<rdf:Description rdf:ID='i' rdf:about='x' rdf:resource=''/>",
                   " ! 202 Mutally exclusive about, ID, nodeID attributes ! 202 Invalid nodeElement attribute"},
                  {"<t:Kind t:a=''/><rdf:li/>",
                   " ! 203 Top level typedNode not allowed ! 202 Node element must be rdf:Description or typedNode"},
              });
}

TEST(Reading, AClientCanStopAtDamage) {
    XMPMeta meta;
    // Returns false to stop, with a limit of one report. The first problem therefore becomes an
    // exception, and after that the same damage passes in silence until the limit is reset.
    meta.SetErrorCallback([](Severity, const XMP_Error&) { return false; }, 1);
    EXPECT_EQ(FAILURE_OF(parse(meta, "<cut")), "201 XML parsing failure");
    EXPECT_EQ(FAILURE_OF(parse(meta, "<cut")), "") << "the limit is used up";
    // Makes room for one more report, so the duplicate in the next packet throws again.
    meta.ResetErrorCallbackLimit(1);
    EXPECT_EQ(FAILURE_OF(parse(meta, packetOf("<t:a/><t:a/>"))), "203 Duplicate property or field node");
}

std::string defaultText(const std::string& name, const std::string& text) {
    // The outline of a plain text that was turned into alt-text with a single x-default item.
    return name + "=Lang['" + text + "'(xml:lang='x-default')]";
}

TEST(Normalizing, Aliases) {
    const std::string german = "<rdf:Alt><rdf:li xml:lang='de'>d</rdf:li></rdf:Alt>";
    // An alias moves to its base property and takes on its form: tiff:Artist becomes the first
    // item of the dc:creator array, and xmp:Title the x-default text of dc:title. A base that
    // already has a value wins, and of two aliases the first does. An empty base, or one with no
    // x-default yet, accepts the alias, so "p" joins the German title. In the last case the
    // message has no exclamation mark, since the failure is thrown and not reported.
    expectAll(
        readProperties,
        {
            {"<tiff:Software>s</tiff:Software><tiff:Artist>a</tiff:Artist>", "xmp:CreatorTool='s' dc:creator=Seq['a']"},
            {"<tiff:Artist>a</tiff:Artist><xmp:Format>f</xmp:Format><dc:creator>c</dc:creator><dc:format>g</dc:format>",
             "dc:creator=Seq['c'] dc:format='g'"},
            {"<xmp:Title>t</xmp:Title><pdf:Title>p</pdf:Title><tiff:Copyright>c</tiff:Copyright>",
             defaultText("dc:title", "t") + ' ' + defaultText("dc:rights", "c")},
            {"<pdf:Title>p</pdf:Title><dc:title>" + german + "</dc:title>",
             "dc:title=Lang['p'(xml:lang='x-default') 'd'(xml:lang='de')]"},
            {"<tiff:ImageDescription>" + german + "</tiff:ImageDescription>",
             "dc:description=Lang['d'(xml:lang='de')]"},
            {"<dc:title/><pdf:Title>" + german + "</pdf:Title>", "dc:title=Lang['d'(xml:lang='de')]"},
            {"<dc:title>t</dc:title><pdf:Title>" + german + "</pdf:Title>", defaultText("dc:title", "t")},
            {"<dc:creator rdf:parseType='Resource'/><pdf:Author>a</pdf:Author>", "dc:creator=Seq['a']"},
            {"<pdf:Title xml:lang='de'>p</pdf:Title>", "203 Alias to x-default already has a language qualifier"},
        });
    // With strict aliasing an alias may repeat its base, but a different value fails the parse
    // instead of being dropped. A list in German doesn't match a base that became x-default text.
    expectAll([](const std::string& properties) { return outlineOf(packetOf(properties), kParseStrictAliasing); },
              {
                  {"<pdf:Title>t</pdf:Title><dc:title>t</dc:title>", defaultText("dc:title", "t")},
                  {"<pdf:Title>p</pdf:Title><dc:title>t</dc:title>", "203 Mismatch between alias and base nodes"},
                  {"<xmp:Title>" + german + "</xmp:Title><dc:title>d</dc:title>",
                   "203 Mismatch between alias and base nodes"},
              });
}

TEST(Normalizing, KnownProperties) {
    const std::string copyright = "<xmpDM:copyright>C</xmpDM:copyright>";
    const std::string taken = "<exif:DateTimeOriginal>2017-05-06T12:00</exif:DateTimeOriginal>";
    expectAll(readProperties,
              {
                  {"<dc:creator/><dc:type>x</dc:type><dc:title xml:lang='de'>t</dc:title>",
                   "dc:creator=Seq[] dc:type=Bag['x'] dc:title=Lang['t'(xml:lang='de')]"},
                  {"<dc:subject><rdf:Seq/></dc:subject>", "dc:subject=Bag[]"},
                  {"<dc:title><rdf:Bag><rdf:li/><rdf:li t:f=''/><rdf:li>t</rdf:li></rdf:Bag></dc:title>",
                   "dc:title=Lang['t'(xml:lang='x-repair')]"},
                  {"<exif:UserComment/>", defaultText("exif:UserComment", "")},
                  {"<exif:GPSTimeStamp>10:30:05Z</exif:GPSTimeStamp>" + taken,
                   "exif:GPSTimeStamp='2017-05-06T10:30:05Z' exif:DateTimeOriginal='2017-05-06T12:00'"},
                  {"<exif:GPSTimeStamp>noon</exif:GPSTimeStamp>" + taken,
                   "exif:GPSTimeStamp='noon' exif:DateTimeOriginal='2017-05-06T12:00'"},
                  {copyright, defaultText("dc:rights", "\n\nC")},
                  {copyright + "<dc:rights>C</dc:rights>", defaultText("dc:rights", "C")},
                  {copyright + "<dc:rights>R\n\nE\n\nF</dc:rights>", defaultText("dc:rights", "R\n\nC")},
                  {copyright + "<dc:rights xml:lang='de'>R</dc:rights>",
                   "dc:rights=Lang['R\n\nC'(xml:lang='x-default') 'R'(xml:lang='de')]"},
                  {copyright + "<dc:rights t:f=''/>", "xmpDM:copyright='C' dc:rights={t:f=''}"},
                  {"<xmpDM:copyright t:f='C'/>", "xmpDM:copyright={t:f='C'}"},
              });
    const auto readAbout = [](const std::string& about) {
        // The existing InstanceID shows whether the name of the tree replaces it.
        return readReporting(rdfOf("<rdf:Description rdf:about='" + about + "' xmpMM:InstanceID='old'/>"));
    };
    const std::string upper = "01234567-89AB-cdef-0123-456789abcdef";
    // A name that starts with "uuid:" or has the shape of a bare identifier moves to
    // xmpMM:InstanceID, and the tree is left without a name. The shape is judged loosely, as 36
    // times "z" passes, but the capitals "AB" in the last case don't, so that name stays and the
    // InstanceID remains "old".
    expectAll(readAbout, {{"uuid:x", "xmpMM:InstanceID='uuid:x'"},
                          {repeated("z", 36), "xmpMM:InstanceID='" + repeated("z", 36) + "'"},
                          {upper, upper + ": xmpMM:InstanceID='old'"}});
}

}  // namespace
}  // namespace qf::xmp::test
