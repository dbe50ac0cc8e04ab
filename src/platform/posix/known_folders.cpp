// The user's folders, by the freedesktop.org conventions for base and user directories.

#include "platform/known_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <optional>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/posix/system_call.h"
#include "platform/posix/user_account.h"
#include "platform/system_path.h"

namespace qf::platform {
namespace {

// An unset, empty or relative value counts as none.
std::optional<std::string> absolutePathIn(const char* variable) {
    const char* value = std::getenv(variable);
    if (!value || *value != '/') return std::nullopt;
    return fromSystemPath(value);
}

// HOME wins over the account's entry, which is looked up only when HOME gives no absolute path.
Result<std::string> homeFolder() {
    if (auto home = absolutePathIn("HOME")) return std::move(*home);
    const auto account = currentUserAccount();
    if (!account) return account.error();
    return fromSystemPath(account->home);
}

std::string join(const std::string& folder, std::string_view name) {
    return folder + (folder.ends_with('/') ? "" : "/") + std::string(name);
}

Result<std::string> baseFolder(const char* variable, std::string_view belowHome) {
    if (auto chosen = absolutePathIn(variable)) return std::move(*chosen);
    const auto home = homeFolder();
    if (!home) return home.error();
    return join(*home, belowHome);
}

Result<std::string> configurationFolder() {
    return baseFolder("XDG_CONFIG_HOME", ".config");
}

// Makes the folder and its missing parents, with access for the user alone. An error or an
// existing folder is passed through unchanged.
Result<std::string> created(Result<std::string> folder) {
    if (!folder || pathKind(*folder) == PathKind::folder) return folder;
    // The added slash lets the loop reach the last name too: /a/b/ is made as /a, then /a/b.
    const std::string systemPath = toSystemPath(*folder) + '/';
    for (size_t end = systemPath.find('/', 1); end != std::string::npos; end = systemPath.find('/', end + 1)) {
        // Failures are ignored here, as the upper folders usually exist already; the check after
        // the loop decides.
        mkdir(systemPath.substr(0, end).c_str(), S_IRWXU);
    }
    if (pathKind(*folder) != PathKind::folder) return std::errc::not_a_directory;
    return folder;
}

/// The text up to the closing quote, without its escaping backslashes.
std::string unquote(std::string_view quoted) {
    std::string text;
    for (size_t i = 0; i < quoted.size() && quoted[i] != '"'; ++i) {
        // A backslash gives way to the character after it, so an escaped quote does not end the
        // text.
        if (quoted[i] == '\\' && i + 1 < quoted.size()) ++i;
        text += quoted[i];
    }
    return text;
}

/// Reads a line such as `XDG_DESKTOP_DIR="$HOME/Desktop"`.
std::optional<std::string> folderInLine(std::string_view line, const std::string& variable, const std::string& home) {
    // Drops leading blanks and then the expected text. On a mismatch only the blanks are gone, so
    // another text can be tried.
    const auto take = [&line](std::string_view expected) {
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        if (!line.starts_with(expected)) return false;
        line.remove_prefix(expected.size());
        return true;
    };
    if (!take(variable) || !take("=") || !take("\"")) return std::nullopt;
    // The home folder itself has to be tried before the general case below, which would join an
    // empty name to it and leave a trailing slash.
    if (take("$HOME\"") || take("$HOME/\"")) return home;
    if (take("$HOME/")) return join(home, fromSystemPath(unquote(line)));
    if (line.starts_with('/')) return fromSystemPath(unquote(line));
    return std::nullopt;
}

// The last usable line wins, and a file that cannot be read counts as empty.
std::optional<std::string> configuredFolder(const std::string& variable, const std::string& home) {
    const auto folder = configurationFolder();
    if (!folder) return std::nullopt;
    const std::string settings = readFile(join(*folder, "user-dirs.dirs")).valueOr("");
    std::optional<std::string> last;
    for (std::string_view rest = settings; !rest.empty();) {
        const std::string_view line = rest.substr(0, rest.find('\n'));
        if (auto found = folderInLine(line, variable, home)) last = std::move(found);
        // The last line may lack its newline, and then size() + 1 would go one past the end.
        rest.remove_prefix(std::min(line.size() + 1, rest.size()));
    }
    return last;
}

// The user's setting is taken without a check that the folder exists. The usual name is used only
// if it does, and the home folder is the last resort.
Result<std::string> personalFolder(const std::string& variable, std::string_view usualName) {
    auto home = homeFolder();
    if (!home) return home;
    if (auto configured = configuredFolder(variable, *home)) return std::move(*configured);
    std::string usual = join(*home, usualName);
    if (pathKind(usual) == PathKind::folder) return usual;
    return home;
}

}  // namespace

// The data folders are created on demand, while the personal ones are only looked up.
Result<std::string> userFolder(UserFolder folder) {
    switch (folder) {
        case UserFolder::localData: return created(baseFolder("XDG_DATA_HOME", ".local/share"));
        case UserFolder::roamingData: return created(configurationFolder());
        case UserFolder::desktop: return personalFolder("XDG_DESKTOP_DIR", "Desktop");
        case UserFolder::documents: return personalFolder("XDG_DOCUMENTS_DIR", "Documents");
        case UserFolder::pictures: return personalFolder("XDG_PICTURES_DIR", "Pictures");
    }
    return std::errc::invalid_argument;
}

Result<std::string> executablePath() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length < 0) return lastError();
    // readlink() does not terminate the text, so its length goes along.
    return fromSystemPath({path, static_cast<size_t>(length)});
}

}  // namespace qf::platform
