/*
 * Reads and writes whole files for Lua callers, turning each failure into a Lua error that names
 * the path.
 */
#include "web/json/lua/files.h"

#include "core/lua/binding/call.h"
#include "platform/file_update.h"

namespace qf::json {
namespace {

[[noreturn]] void raiseCannotOpen(lua_State* L, const char* path) {
    lua::raise(L, lua_pushfstring(L, "error while open file: %s", path));
}

}  // namespace

std::string loadFile(lua_State* L, const char* path) {
    auto bytes = platform::readFile(path);
    if (!bytes) raiseCannotOpen(L, path);
    return *std::move(bytes);
}

void saveFile(lua_State* L, const char* path, std::string_view text) {
    auto file = platform::FileUpdate::open(path);
    if (!file) raiseCannotOpen(L, path);
    // A true result from `commit` means failure, the reverse of the test on `file` above.
    if (file->commit(text)) lua::raise(L, lua_pushfstring(L, "error while write file: %s", path));
}

}  // namespace qf::json
