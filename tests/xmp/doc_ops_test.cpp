#include "xmp/core/doc_ops.h"

#include <sstream>

#include "xmp/trees.h"

namespace qf::xmp::test {
namespace {

constexpr std::string_view kMM = kMediaManagementNamespace;

/// A document whose history is given as words of the form action or action=changed; "-" is an item that is no struct.
/// The events' instances are named 1, 2, 3...
struct Document : XMPDocOps {
    explicit Document(const std::string& events) {
        std::istringstream words(events);
        for (std::string word; words >> word;) add(word);
        OpenXMP(meta);
    }

    void add(const std::string& word) {
        meta->AppendArrayItem(kMM, "History", kOrderedArray, std::nullopt, word == "-" ? 0 : kXMP_PropValueIsStruct);
        if (word == "-") return;
        const size_t equals = word.find('=');
        meta->SetProperty(kMM, "History[last()]/stEvt:action", word.substr(0, equals));
        meta->SetProperty(kMM, "History[last()]/stEvt:instanceID", std::to_string(++count));
        if (equals != std::string::npos)
            meta->SetProperty(kMM, "History[last()]/stEvt:changed", word.substr(equals + 1));
    }

    std::string compacted() {
        CompactHistory();
        std::string instances;
        for (const OwnedNode& event : meta->GetProperty(kMM, "History")->children) {
            instances += (instances.empty() ? "" : " ") + event->children.find("stEvt:instanceID")->value;
        }
        return instances;
    }

    Ref<XMPMeta> meta = makeRef<XMPMeta>();
    int count = 0;
};

TEST(DocOps, TellsWhetherAndWhereAPartChanged) {
    const auto sinceFirst = [](const std::string& events) {
        const std::string_view parts[] = {"other", "metadata/xmp/a b"};
        const Document document(events);
        const char* const kWords[] = {"unknown", "unchanged", "changed"};
        return kWords[static_cast<int>(document.HasPartChanged("1", parts)) + 1] +
               (" in " + document.GetPartChangeID(parts).value_or("?"));
    };
    expectAll(sinceFirst, {
                              {"", "unknown in ?"},
                              {"created - saved=/content;;/meta;/metadata/xmpx", "unchanged in 1"},
                              {"created saved=/content;/metadata/ saved=/content", "changed in 2"},
                              {"created saved=/metadata/xmp/title", "changed in 2"},
                              {"created saved=/", "changed in 2"},
                              {"saved=/ saved=/content", "unchanged in 1"},
                              {"created saved", "unknown in ?"},
                              {"created copied saved=/content saved=/content", "unknown in 3"},
                              {"created converted", "changed in ?"},
                              {"printed created", "unknown in 2"},
                          });
    EXPECT_EQ(Document("converted").HasPartChanged("1", {}), PartChange::unchanged);
    EXPECT_EQ(FAILURE_OF(XMPDocOps().GetPartChangeID({})), "3 Must call NewXMP or OpenXMP first");
}

TEST(DocOps, CompactsTheLatestRun) {
    expectAll([](const std::string& events) { return Document(events).compacted(); },
              {
                  {"saved=/a saved=/a saved=/a saved=/b saved=/b saved=/b saved=/b", "1 2 3 4 7"},
                  {"saved saved saved", "1 2 3"},
                  {"created created -", "102 Named children only allowed for schemas and structs"},
              });
}

TEST(DocOps, CompactsALongHistoryOnce) {
    const std::string events = repeated("saved=/a;/ saved=/ ", 49) + "saved saved=/b";
    EXPECT_EQ(Document(events).compacted().size(), 291u) << "only a JPEG's history is long at 100 events";

    Document jpeg(events);
    jpeg.meta->SetProperty(kDC, "format", "image/jpeg");
    for (const char* part : {"/c", "", "/"})
        jpeg.meta->AppendArrayItem(kMM, "History[99]/stEvt:changed", kUnorderedArray, part);
    EXPECT_EQ(jpeg.compacted(), "1 99 100");

    for (int i = 0; i < 100; ++i) jpeg.add("saved=/d");
    jpeg.add("copied");
    jpeg.CompactHistory();
    EXPECT_EQ(jpeg.meta->CountArrayItems(kMM, "History"), 104u);
}

}  // namespace
}  // namespace qf::xmp::test
