/*
 * Checks how namespace prefixes are handed out, how aliases lead to the properties that hold their
 * values, and how often a client hears of an error. The numbering case has a table of its own, so
 * its counts start afresh, while the alias cases rely on what the engine has registered.
 */
#include "xmp/core/aliases.h"
#include "xmp/trees.h"

namespace qf::xmp::test {
namespace {

TEST(Namespaces, ClashingPrefixesAreNumbered) {
    XMP_NamespaceTable table;
    const auto define = [&](const char* uri, const char* suggestion) {
        const auto definition = table.Define(uri, suggestion);
        return std::string(definition.prefix) + (definition.isSuggested ? " yes" : " no");
    };
    EXPECT_EQ(define("urn:a", "ns"), "ns: yes");
    EXPECT_EQ(define("urn:a", "ns:"), "ns: yes");
    // A URI keeps the prefix it got first; a later suggestion decides only the yes or no.
    EXPECT_EQ(define("urn:a", "other"), "ns: no");
    EXPECT_EQ(define("urn:b", "ns"), "ns_1_: no");
    EXPECT_EQ(define("urn:c", "ns_2_"), "ns_2_: yes");
    // The first free number is used: ns_1_ belongs to urn:b and ns_2_ was taken literally by
    // urn:c, which leaves 3.
    EXPECT_EQ(define("urn:d", "ns"), "ns_3_: no");
    EXPECT_EQ(define("urn:reserved", "xmlns"), "xmlns_1_: no");
    EXPECT_EQ(table.GetURI("ns_1_"), "urn:b");
    EXPECT_EQ(table.GetURI("ns_1_:"), "urn:b");

    EXPECT_EQ(FAILURE_OF(define("urn:e", ":")), "102 Empty XML name");
    EXPECT_EQ(FAILURE_OF(define("urn:e", "1st")), "102 Bad XML name");
    EXPECT_FALSE(table.GetPrefix("urn:e"));
}

TEST(Namespaces, EveryStandardOneHasItsOwnPrefix) {
    EXPECT_TRUE(Initialize());
    for (const auto& [prefix, uri] : kStandardNamespaces) {
        EXPECT_EQ(registeredNamespaces().GetPrefix(uri), std::string(prefix) + ':');
    }
}

TEST(Aliases, LeadToTheirActualProperties) {
    XMPMeta meta;
    meta.SetProperty(kBasicNamespace, "Author", "Ann");
    meta.SetLocalizedText(kDC, "title", "", "de", "Dünen");
    // Setting the German text in an empty array also made an x-default item in front. With that
    // one deleted, the Title alias has to make a new one and put it first.
    meta.DeleteArrayItem(kDC, "title", 1);
    meta.SetProperty(standardURI("pdf"), "Title", "Dunes");
    meta.AppendArrayItem(kBasicNamespace, "Keywords", kUnorderedArray, "sand");
    EXPECT_EQ(outline(meta.tree),
              "dc:creator=Seq['Ann'] dc:title=Lang['Dunes'(xml:lang='x-default') 'Dünen'(xml:lang='de')] "
              "dc:subject=Bag['sand']");
    EXPECT_EQ(meta.GetProperty(standardURI("vxEdit"), "Keywords[1]")->value, "sand");
    EXPECT_EQ(meta.GetProperty(standardURI("png"), "Title/?xml:lang")->value, "x-default");
}

TEST(Aliases, CannotBeRedefined) {
    const auto author = [](const char* actual, OptionBits form) {
        return FAILURE_OF(RegisterAlias(kBasicNamespace, "Author", kDC, actual, form));
    };
    EXPECT_EQ(author("creator", kXMP_PropArrayIsOrdered), "");
    EXPECT_EQ(author("creator", 0), "4 Mismatch with existing alias array form");
    EXPECT_EQ(author("title", kOrderedArray), "4 Mismatch with existing actual name");
    EXPECT_EQ(author("creator[1]", 0), "102 Alias and actual property names must be simple");
    EXPECT_EQ(author("creator", kXMP_PropValueIsStruct), "103 Only array form flags are allowed");
}

TEST(ErrorCallback, LimitCountsForEachSeverity) {
    int calls = 0;
    bool goOn = true;
    GenericErrorCallback callback([&](Severity, const XMP_Error&) { return ++calls, goOn; }, 2);
    const auto notify = [&](Severity severity) {
        return FAILURE_OF(callback.NotifyClient(severity, {ErrorId::BadRDF, "damage"}));
    };
    // The third call exceeds the limit of 2: it is not offered, and being recoverable it does not
    // throw either.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(notify(Severity::recoverable), "");
    EXPECT_EQ(calls, 2);
    // This severity has its own count, so the client is still asked; the error is thrown although
    // the answer is true.
    EXPECT_EQ(notify(Severity::operationFatal), "202 damage");
    EXPECT_EQ(calls, 3);

    goOn = false;
    EXPECT_EQ(notify(Severity::recoverable), "") << "lesser problems are no longer offered";
    callback.ResetLimit(0);
    try {
        callback.NotifyClient(Severity::recoverable, {ErrorId::BadRDF, "damage"});
        ADD_FAILURE() << "the client asked to stop";
    } catch (const XMP_Error& error) {
        // The caught error itself is passed on. It is not offered again, so the client's refusal
        // cannot make it throw a second time.
        callback.NotifyClient(Severity::recoverable, error);
    }
    EXPECT_EQ(calls, 4) << "an error is offered once";
}

}  // namespace
}  // namespace qf::xmp::test
