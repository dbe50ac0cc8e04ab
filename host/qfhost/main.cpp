// qfhost: a small stand-in for the application. It starts the library and runs a Lua script or Lua tests.

#include <hx/universe.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ending.h"
#include "quendal/core.h"
#include "script.h"

namespace qfhost {
namespace {

namespace fs = std::filesystem;

int badUsage() {
    std::fputs("usage: qfhost SCRIPT [ARG...] | qfhost --main SCRIPT [ARG...] | qfhost --test FILE...\n", stderr);
    return kBadUsage;
}

fs::path toolkitFolder() {
    std::error_code ignored;
    return fs::read_symlink("/proc/self/exe", ignored).parent_path().parent_path() / "share/quendal/toolkit";
}

void startLibrary(const std::string& script, std::vector<std::string> arguments) {
    std::error_code ignored;
    HxLua_setModuleFolders(fs::absolute(script, ignored).parent_path().c_str(), toolkitFolder().c_str());
    HxQuendalFoundation_init(nullptr);
    registerHostModules(std::move(arguments));
}

int run(std::vector<std::string> words) {
    std::string mode;
    if (!words.empty() && words.front().starts_with('-')) {
        mode = words.front();
        words.erase(words.begin());
    }
    if (words.empty()) return badUsage();

    const std::string& script = words.front();
    if (mode.empty()) {
        startLibrary(script, {words.begin() + 1, words.end()});
        runInProcessor(script);
    }
    return badUsage();
}

}  // namespace
}  // namespace qfhost

int main(int argc, char** argv) {
    return qfhost::run({argv + 1, argv + argc});
}
