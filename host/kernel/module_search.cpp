#include "module_search.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "guarded.h"
#include "hx/universe.h"

namespace hx {
namespace {

struct ModuleFolders {
    std::mutex mutex;
    std::string script;
    std::string toolkit;
};

ModuleFolders& moduleFolders() {
    static auto& folders = *new ModuleFolders;
    return folders;
}

const char* environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

void addFilesAlong(std::string_view templates, const std::string& stem, std::vector<std::string>& files) {
    std::string file;
    for (const char c : std::string(templates) + ';') {
        if (c == '?') {
            file += stem;
        } else if (c != ';') {
            file += c;
        } else if (!file.empty()) {
            files.push_back(std::exchange(file, {}));
        }
    }
}

std::vector<std::string> candidateFiles(std::string module) {
    if (module.starts_with('/')) return {module + ".lua"};
    std::replace(module.begin(), module.end(), '.', '/');

    std::vector<std::string> files;
    ModuleFolders& folders = moduleFolders();
    const std::lock_guard lock(folders.mutex);
    if (!folders.script.empty()) files.push_back(folders.script + "/" + module + ".lua");
    addFilesAlong(environment("LUA_PATH"), module, files);
    if (!folders.toolkit.empty()) files.push_back(folders.toolkit + "/" + module + ".lua");
    return files;
}

int searchModule(lua_State* L) {
    const char* module = luaL_checkstring(L, 1);
    std::string tried;
    for (const std::string& file : candidateFiles(module)) {
        const int status = luaL_loadfile(L, file.c_str());
        if (status == 0) return 1;
        if (status != LUA_ERRFILE) {
            luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", module, file.c_str(), lua_tostring(L, -1));
        }
        lua_pop(L, 1);
        tried += "\n\tno file '" + file + "'";
    }
    lua_pushstring(L, tried.c_str());
    return 1;
}

int searchModule_L(lua_State* L) {
    return guarded(L, [L] { return searchModule(L); });
}

}  // namespace

void installModuleSearch(lua_State* L) {
    lua_getglobal(L, "package");
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "path");
    lua_pushstring(L, environment("LUA_CPATH"));
    lua_setfield(L, -2, "cpath");

    // After the loaders of `package.preload` and `package.path`, before those of native modules.
    constexpr int kPosition = 3;
    lua_getfield(L, -1, "loaders");
    for (int position = static_cast<int>(lua_objlen(L, -1)); position >= kPosition; --position) {
        lua_rawgeti(L, -1, position);
        lua_rawseti(L, -2, position + 1);
    }
    lua_pushcfunction(L, searchModule_L);
    lua_rawseti(L, -2, kPosition);
    lua_pop(L, 2);

    lua_getglobal(L, "require");
    lua_setglobal(L, "import");
}

}  // namespace hx

void HxLua_setModuleFolders(const char* scriptFolder, const char* toolkitFolder) {
    hx::ModuleFolders& folders = hx::moduleFolders();
    const std::lock_guard lock(folders.mutex);
    folders.script = scriptFolder ? scriptFolder : "";
    folders.toolkit = toolkitFolder ? toolkitFolder : "";
}
