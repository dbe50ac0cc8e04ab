/*
 * Appends time-stamped lines to log files in the documents folder. Lua comes in through
 * writeLine_L and native callers through QFFileLogger_writeLineWithOverride; both reach the one
 * FileLogs of the process. It maps each log name to a path, remembers the path, and does the rest
 * under its mutex. Nothing is written unless the caller's flag is set, and from Lua a missing flag
 * counts as false.
 */
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>

#include "base/path_text.h"
#include "base/standard_folders.h"
#include "base/utf.h"
#include "core/lua/binding/values.h"
#include "core/services/logging.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/local_time.h"

namespace qf {
namespace {

std::string wellFormed(std::string_view text) {
    return toUtf8(toUtf16(text));
}

/// Empty when there is no documents folder.
std::string logPath(std::string_view name) {
    std::string folder = standardFolder("documents").value_or("");
    if (folder.empty()) return {};
    KSPathUtils_ensureTrailingSeparator(folder);
    return folder + wellFormed(name) + ".log";
}

// Empty when the local time cannot be worked out; writeLine then drops the line.
std::optional<std::string> timeStamp() {
    const auto now = platform::localTimeAt(std::chrono::floor<std::chrono::seconds>(platform::wallTime()).count());
    if (!now) return std::nullopt;
    char text[80];
    // Month comes first and the space at the end parts the stamp from the text: 5 March 2024 gives
    // "03/05/2024 07:08:09 ".
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d ", now->month, now->day, now->year, now->hour,
                  now->minute, now->second);
    return text;
}

/// Every line feed, also the one at the end, becomes CR LF.
std::string asLogLine(std::string_view line) {
    std::string text;
    // "a\nb" becomes "a\r\nb\r\n".
    for (const char c : wellFormed(line) + '\n') {
        if (c == '\n') text += '\r';
        text += c;
    }
    return text;
}

class FileLogs {
public:
    static FileLogs& shared() {
        // Never deleted, so that logging still works while static objects are destroyed at exit.
        static auto& logs = *new FileLogs;
        return logs;
    }

    void writeLine(const char* name, const char* line, bool write) {
        // Held throughout, so that the lines of a file are in the order of their time stamps.
        const std::lock_guard lock(mutex_);
        // A new name gets an empty path here. A path that stays empty is looked up again on the
        // next call.
        std::string& path = pathsByName_[name];
        if (path.empty()) path = logPath(name);
        if (!write || path.empty()) return;
        if (const auto stamp = timeStamp()) platform::appendToFile(path, *stamp + asLogLine(line));
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::string> pathsByName_;
};

int writeLine_L(lua_State* L) {
    const char* name = HxLua_checkString(L, 1);
    const char* line = HxLua_checkString(L, 2);
    FileLogs::shared().writeLine(name, line, HxLua_optBoolean(L, 3, false));
    return 0;
}

}  // namespace

int openFileLogger_L(lua_State* L) {
    static constexpr luaL_Reg kFunctions[] = {{"writeLine", lua::entry<writeLine_L>}, {}};
    return lua::pushModule(L, kFunctions);
}

}  // namespace qf

void QFFileLogger_writeLineWithOverride(const char* name, const char* line, int write) {
    if (name && line) qf::FileLogs::shared().writeLine(name, line, write != 0);
}
