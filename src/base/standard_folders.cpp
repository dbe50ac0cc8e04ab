#include "base/standard_folders.h"

#include "base/configuration.h"
#include "base/path_text.h"
#include "base/utf.h"
#include "platform/known_folders.h"
#include "quendal/paths.h"

namespace qf {
namespace {

using platform::UserFolder;

enum class Root { executable, application, desktop, documents, pictures };

struct StandardFolder {
    std::string_view key;
    Root root;
    std::string_view level = {};
};

constexpr StandardFolder kStandardFolders[] = {
    {"app", Root::executable},
    {"applications", Root::executable},
    {"testdata", Root::executable, "testdata"},
    {"Resources", Root::executable, "Resources"},
    {"TranslatedStrings", Root::executable, "Resources"},
    {"vexorAppData", Root::application},
    {"lantrovaDocuments", Root::application},
    {"appBuiltInPlugins", Root::application, "PlugIns"},
    {"lantrovaCaches", Root::application, "Caches"},
    {"temp", Root::application, "Caches"},
    {"caches", Root::application, "Caches"},
    {"appSpecificCache", Root::application, "Caches"},
    {"home", Root::desktop},
    {"desktop", Root::desktop},
    {"documents", Root::documents},
    {"pictures", Root::pictures},
};

/// The path is kept even when the folder cannot be made.
void KSPathUtilsWin_appendLevel(std::string& path, std::string_view level) {
    KSPathUtils_ensureTrailingSeparator(path);
    path += level;
    if (KSPathUtils_pathKind(path) == KSPathKind::none) platform::makeFolder(path);
}

platform::Result<std::string> executableFolder() {
    const auto executable = platform::executablePath();
    if (!executable) return executable.error();
    return std::string(KSPathUtils_parentPath(*executable));
}

platform::Result<std::string> applicationFolder(AppData appData) {
    auto folder = platform::userFolder(appData == AppData::local ? UserFolder::localData : UserFolder::roamingData);
    if (!folder) return folder;
    const char* name = coreConfiguration().appDataDirName;
    KSPathUtilsWin_appendLevel(*folder, "Vexor");
    KSPathUtilsWin_appendLevel(*folder, name ? name : "");
    return folder;
}

platform::Result<std::string> rootFolder(Root root, AppData appData) {
    switch (root) {
        case Root::executable: return executableFolder();
        case Root::application: return applicationFolder(appData);
        case Root::desktop: return platform::userFolder(UserFolder::desktop);
        case Root::documents: return platform::userFolder(UserFolder::documents);
        case Root::pictures: return platform::userFolder(UserFolder::pictures);
    }
    return std::errc::invalid_argument;
}

}  // namespace

std::optional<std::string> standardFolder(std::string_view key, AppData appData) {
    for (const StandardFolder& row : kStandardFolders) {
        if (row.key != key) continue;
        auto folder = rootFolder(row.root, appData);
        if (folder && !row.level.empty()) KSPathUtilsWin_appendLevel(*folder, row.level);
        return std::move(folder).valueOr("");
    }
    return std::nullopt;
}

}  // namespace qf

void KSPathUtilsWin_getStandardFilePath(const std::u16string& key, std::u16string& out, bool local) {
    const auto folder = qf::standardFolder(qf::toUtf8(key), local ? qf::AppData::local : qf::AppData::roaming);
    if (folder) out = qf::toUtf16(*folder);
}
