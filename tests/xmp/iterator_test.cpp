/*
 * Walks a small tree with XMPIterator and compares the entries, joined into one line of text, with
 * the expected order. The fixture parses a packet into a shared XMPMeta, and walk() drains an
 * iterator over it until Next() returns nothing. A callback runs between two calls of Next(),
 * which is where the tests skip parts of the tree or delete from it while the walk is under way.
 */
#include "xmp/core/iterator.h"

#include "xmp/trees.h"

namespace qf::xmp::test {
namespace {

class Iterator : public testing::Test {
protected:
    Iterator() {
        parse(*meta,
              packetOf(
                  "<t:list xml:lang='en'><rdf:Seq><rdf:li xml:lang='de'>a</rdf:li><rdf:li dc:f='b'/></rdf:Seq></t:list>"
                  "<t:last>c</t:last><dc:format>d</dc:format>"));
    }

    /// Each entry as its path, or a schema as its prefix, and its value. `after` sees each such text.
    static std::string walk(XMPIterator&& iterator,
                            const std::function<void(const std::string&, XMPIterator&)>& after = {}) {
        std::string all;
        while (const auto entry = iterator.Next()) {
            std::string text =
                entry->path.empty() ? std::string(*registeredNamespaces().GetPrefix(entry->schemaNS)) : entry->path;
            if (!entry->value.empty()) text += '=' + entry->value;
            all += (all.empty() ? "" : " ") + text;
            // Runs after the entry has been returned and before the next is fetched, so Skip()
            // applies to the entry just seen.
            if (after) after(text, iterator);
        }
        return all;
    }

    Ref<XMPMeta> meta = makeRef<XMPMeta>();
};

TEST_F(Iterator, Walks) {
    EXPECT_EQ(walk(XMPIterator(meta)),
              "t: t:list t:list/?xml:lang=en t:list[1]=a t:list[1]/?xml:lang=de t:list[2] t:list[2]/dc:f=b t:last=c "
              "dc: dc:format=d");
    // An item with a qualifier still counts as a leaf, and its language follows it. The language
    // of t:list doesn't appear, since t:list itself has children.
    EXPECT_EQ(walk(XMPIterator(meta, kXMP_IterJustLeafNodes | kXMP_IterJustLeafName)),
              "[1]=a xml:lang=de dc:f=b t:last=c dc:format=d");
    EXPECT_EQ(walk(XMPIterator(meta, kXMP_IterOmitQualifiers, kTest, "list")),
              "t:list t:list[1]=a t:list[2] t:list[2]/dc:f=b");
    EXPECT_EQ(walk(XMPIterator(meta, 0, kDC)), "dc: dc:format=d");
    EXPECT_EQ(walk(XMPIterator(meta, kXMP_IterJustChildren)), "t: dc:");
    EXPECT_EQ(walk(XMPIterator(meta, kXMP_IterJustChildren, kTest)), "t:list t:last=c");
    EXPECT_EQ(walk(XMPIterator(meta, kXMP_IterJustChildren, kTest, "list/*[2]")), "t:list[2]/dc:f=b");
    EXPECT_EQ(walk(XMPIterator(meta, 0, kTest, "absent")), "");

    // An entry cut down to its leaf name carries the namespace of that name. The first is "[2]",
    // which has none, and the second is dc:f.
    XMPIterator leaves(meta, kXMP_IterJustLeafName, kTest, "list[2]");
    EXPECT_EQ(leaves.Next()->schemaNS, "");
    EXPECT_EQ(leaves.Next()->schemaNS, kDC);
}

TEST_F(Iterator, Skips) {
    const auto skipping = [&](const char* at, OptionBits options) {
        return walk(XMPIterator(meta, 0, kTest), [&](const std::string& entry, XMPIterator& iterator) {
            if (entry == at) iterator.Skip(options);
        });
    };
    // With both bits set the subtree goes but t:last is still visited. Skipping siblings at an
    // item also drops that item's own qualifiers, whereas at a qualifier it changes nothing. The
    // name "nowhere" matches no entry, so that walk is the complete one and Skip() isn't called
    // with its invalid 0.
    EXPECT_EQ(skipping("t:list", kXMP_IterSkipSubtree | kXMP_IterSkipSiblings), "t: t:list t:last=c");
    EXPECT_EQ(skipping("t:list[1]=a", kXMP_IterSkipSiblings), "t: t:list t:list/?xml:lang=en t:list[1]=a t:last=c");
    EXPECT_EQ(skipping("t:list/?xml:lang=en", kXMP_IterSkipSiblings), skipping("nowhere", 0));
    EXPECT_EQ(FAILURE_OF(skipping("t:", 0)), "103 Must specify what to skip");
    EXPECT_EQ(FAILURE_OF(skipping("t:", 4)), "103 Undefined options");
}

TEST_F(Iterator, PassesOverWhatHasGone) {
    // The first call, at "t:", deletes nodes that the iterator hasn't reached yet; later calls
    // find nothing to delete. The dc schema is still returned, without its property.
    const auto deleteAhead = [&](const std::string&, XMPIterator&) {
        meta->DeleteProperty(kTest, "list");
        meta->DeleteProperty(kDC, "format");
    };
    EXPECT_EQ(walk(XMPIterator(meta), deleteAhead), "t: t:last=c dc:");
}

}  // namespace
}  // namespace qf::xmp::test
