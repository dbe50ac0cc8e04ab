// qfhost: a small stand-in for the application. It starts the library and runs a Lua script or Lua tests.

#include <cstdio>
#include <string>
#include <vector>

#include "ending.h"
#include "main_mode.h"
#include "module_folders.h"
#include "quendal/core.h"
#include "script.h"
#include "test_mode.h"

namespace qfhost {
namespace {

int badUsage() {
    std::fputs("usage: qfhost SCRIPT [ARG...] | qfhost --main SCRIPT [ARG...] | qfhost --test FILE...\n", stderr);
    return kBadUsage;
}

// Each mode calls this before it makes a universe, since the host's modules have to be registered
// by then.
void startLibrary(const std::string& script, std::vector<std::string> arguments) {
    findModulesBeside(script);
    HxQuendalFoundation_init(nullptr);
    registerHostModules(std::move(arguments));
}

int run(std::vector<std::string> words) {
    std::string mode;
    // Only the first word can be a mode. In `--main a.lua -v` the script is a.lua, and -v is
    // passed on to it.
    if (!words.empty() && words.front().starts_with('-')) {
        mode = words.front();
        words.erase(words.begin());
    }
    // Also catches a mode without a script, and keeps `front` below from reading an empty vector.
    if (words.empty()) return badUsage();

    const std::string& script = words.front();
    if (mode.empty()) {
        startLibrary(script, {words.begin() + 1, words.end()});
        // Does not return, so control cannot fall through to the next mode.
        runInProcessor(script);
    }
    if (mode == "--main") {
        startLibrary(script, {words.begin() + 1, words.end()});
        runInMainUniverse(script);
    }
    if (mode == "--test") {
        startLibrary(script, {});
        // Here all the words are test files. The first one merely sets the initial module folders.
        endProcess(nullptr, runTests(words));
    }
    return badUsage();
}

}  // namespace
}  // namespace qfhost

int main(int argc, char** argv) {
    return qfhost::run({argv + 1, argv + argc});
}
