#include <gtest/gtest.h>

#include "base/free_name.h"
#include "base/path_text.h"
#include "base/standard_folders.h"
#include "platform/file.h"
#include "platform/system_path.h"
#include "quendal/paths.h"
#include "support/temporary_folder.h"

namespace qf {
namespace {

TEST(PathText, TrailingSeparators) {
    const struct {
        std::string path, ensured, removed;
    } cases[] = {
        {"", "\\", ""},
        {"a", "a\\", "a"},
        {" a/b\u00A0 ", "a/b/", " a/b\u00A0 "},
        {"a/\xFF\\", "a/\xFF\\", "a/\xFF"},
        {"\\\\", "\\\\", "/"},
    };
    for (const auto& row : cases) {
        std::string ensured = row.path, removed = row.path;
        KSPathUtils_ensureTrailingSeparator(ensured);
        KSPathUtils_removeTrailingSeparators(removed);
        EXPECT_EQ(ensured, row.ensured);
        EXPECT_EQ(removed, row.removed);
    }
}

TEST(PathText, EveryNameOnDiskHasATextThatLeadsBackToIt) {
    EXPECT_EQ(platform::fromSystemPath("/a\\b\xFF"), "/a\uF05Cb\xFF");
    EXPECT_EQ(platform::toSystemPath("a\\b/c\uF05C"), "a/b/c\\");
    const std::string pieces[] = {"", "a", "\\", "\uF05C", "\uF000", "\xEF"};
    for (const auto& a : pieces) {
        for (const auto& b : pieces) {
            for (const auto& c : pieces)
                EXPECT_EQ(platform::toSystemPath(platform::fromSystemPath(a + b + c)), a + b + c);
        }
    }
}

TEST(FreeName, NumbersTheLastComponentAndPassesOverANameTakenMeanwhile) {
    const test::TemporaryFolder folder;
    ASSERT_FALSE(platform::makeFolder(folder / "p.d"));
    ASSERT_FALSE(platform::saveFile(folder / "p.d/file", ""));
    EXPECT_EQ(QFFileUtilsWin_makeUniquePath(folder / "p.d\\file"), folder / "p.d\\file-2");

    int thefts = 2;
    const ClaimedName claimed = claimFreeName(folder / "a.b.jpg", [&](const std::string& path) {
        if (thefts-- > 0) platform::saveFile(path, "theirs");
        return platform::saveFile(path, "ours", platform::IfExists::fail);
    });
    EXPECT_EQ(claimed.path, folder / "a.b-3.jpg");
    EXPECT_EQ(*platform::readFile(folder / "a.b-2.jpg"), "theirs");
}

TEST(StandardFolders, FollowTheUsersSettings) {
    const test::TemporaryFolder home;
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "new/data").c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");

    EXPECT_EQ(standardFolder("temp"), home / "new/data/Vexor/unknownApplication/Caches");
    EXPECT_EQ(standardFolder("appBuiltInPlugins", AppData::roaming), home / ".config/Vexor/unknownApplication/PlugIns");
    EXPECT_EQ(KSPathUtils_pathKind(home / ".config/Vexor/unknownApplication/PlugIns"), KSPathKind::folder);

    platform::makeFolder(home / "Desktop");
    platform::saveFile(home / ".config/user-dirs.dirs",
                       "#XDG_DOCUMENTS_DIR=\"/no\"\nXDG_PICTURES_DIR=\"$HOME/My \\\"best\\\"\"\n");
    EXPECT_EQ(standardFolder("home"), home / "Desktop");
    EXPECT_EQ(standardFolder("pictures"), home / "My \"best\"");
    EXPECT_EQ(standardFolder("documents"), home.path());

    std::u16string untouched = u"as it was";
    KSPathUtilsWin_getStandardFilePath(u"App", untouched, true);
    EXPECT_TRUE(untouched == u"as it was");
}

}  // namespace
}  // namespace qf
