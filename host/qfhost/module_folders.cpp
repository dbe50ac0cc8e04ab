/*
 * Derives the script's folder and the toolkit's folder from file paths and hands both to the
 * library's module search.
 */
#include "module_folders.h"

#include <hx/universe.h>

#include <filesystem>

namespace qfhost {

void findModulesBeside(const std::string& script) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    // An executable at /opt/q/bin/qfhost gives the prefix /opt/q.
    const fs::path prefix = fs::read_symlink("/proc/self/exe", ignored).parent_path().parent_path();
    HxLua_setModuleFolders(fs::absolute(script, ignored).parent_path().c_str(),
                           (prefix / "share/quendal/toolkit").c_str());
}

}  // namespace qfhost
