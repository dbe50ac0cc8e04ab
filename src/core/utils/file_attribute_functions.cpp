// QFFileUtilsImp: the sizes and dates of files.

#include "core/lua/binding/values.h"
#include "core/utils/date_text.h"
#include "core/utils/file_module.h"
#include "core/utils/time_value.h"
#include "platform/file_attributes.h"
#include "platform/folder.h"
#include "platform/local_time.h"

namespace qf {
namespace {

using platform::FileTime;

constexpr const char* kCreationDate = "fileCreationDate";
constexpr const char* kModificationDate = "fileModificationDate";

// For `fileCreationDate` this also sets `fileCreationDateTimezoneOffset`. The offset is looked up
// for the moment of the date, not for now, so a summer date read in winter keeps its summer
// offset. 0 stands in for an unknown one.
void QFFileUtilsWin_pushDateFields(lua_State* L, FileTime time, const std::string& key) {
    lua::setField(L, key.c_str(), timeValueOf(time.seconds, time.nanoseconds));
    lua::setField(L, (key + "TimezoneOffset").c_str(), platform::zoneOffsetAt(time.seconds).value_or(0));
}

std::optional<FileTime> optDateField(lua_State* L, int table, const std::string& name) {
    const lua::StackGuard guard(L);
    lua_getfield(L, table, name.c_str());
    const int type = lua_type(L, -1);
    if (type == LUA_TNIL) return std::nullopt;
    // A number is refused too, although Lua would convert it to a string. The message carries the
    // number of the type, so a Lua number gives "got 3".
    if (type != LUA_TSTRING) {
        lua::raise(L, "Invalid type for " + name + ". Expected a string, but got " + std::to_string(type));
    }
    const char* text = lua_tostring(L, -1);
    const auto time = QFFileUtilsWin_parseLocalDateTime(text);
    if (!time) lua::raise(L, "Cannot parse " + name + ' ' + text);
    return time;
}

}  // namespace

int fileAttributes_L(lua_State* L) {
    const auto attributes = platform::fileAttributes(lua::checkPath(L, 1));
    lua_newtable(L);
    // Without attributes the caller gets an empty table, not an error.
    if (attributes) {
        lua::setField(L, "fileSize", attributes->size);
        QFFileUtilsWin_pushDateFields(L, attributes->created, kCreationDate);
        QFFileUtilsWin_pushDateFields(L, attributes->modified, kModificationDate);
    }
    return 1;
}

int setFileAttributes_L(lua_State* L) {
    const std::string path(lua::checkPath(L, 1));
    // A missing second argument becomes nil here, so index 2 exists when `optDateField` reads from
    // it.
    lua_settop(L, 2);
    auto file = platform::FileTimesEditor::open(path);
    if (!file) lua::raise(L, "Cannot open file " + path);
    if (file->check()) lua::raise(L, "Cannot get file info for file " + path);

    // Both texts are parsed before anything is set, so a bad modification date leaves the creation
    // date untouched as well. An absent date is passed on as an empty optional.
    const auto created = optDateField(L, 2, kCreationDate);
    const auto modified = optDateField(L, 2, kModificationDate);
    if (const auto error = file->set(created, modified)) {
        lua::raise(L, "Cannot set file info for file " + path + " because " + error.message());
    }
    return 0;
}

int calculatePathSize_L(lua_State* L) {
    return lua::results(L, platform::treeSize(HxLua_checkString(L, 1)));
}

}  // namespace qf
