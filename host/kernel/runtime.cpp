#include "hx/runtime.h"

#include <atomic>
#include <mutex>
#include <string>
#include <utility>

struct KrDebugger {
    std::string name;
};

namespace {

constinit std::mutex configurationMutex;
constinit KrConfigurationCallbacks configurationCallbacks{};
constinit std::atomic<KrCodeRunner> codeRunner{nullptr};

}  // namespace

// Everything in this kernel is made on first use.
void KrInit() {}

void KrConfiguration_setConfigurationCallbacks(const KrConfigurationCallbacks* callbacks) {
    const std::lock_guard lock(configurationMutex);
    configurationCallbacks = *callbacks;
}

void KrConfiguration_push(lua_State* L) {
    std::unique_lock lock(configurationMutex);
    const luaL_Reg fields[] = {
        {"applicationFolder", configurationCallbacks.applicationFolder},
        {"applicationDataFolder", configurationCallbacks.applicationDataFolder},
        {"wasAskedBefore", configurationCallbacks.wasAskedBefore},
        {"setNativeSwitch", configurationCallbacks.setNativeSwitch},
    };
    lock.unlock();

    lua_newtable(L);
    for (const auto& [name, function] : fields) {
        if (!function) continue;
        lua_pushcfunction(L, function);
        lua_setfield(L, -2, name);
    }
}

KrDebugger* KrDebugger_open(const char* name) {
    return name ? new KrDebugger{name} : nullptr;
}

void KrDebugger_terminate(KrDebugger* debugger) {
    delete debugger;
}

void KrDebugger_setCodeRunner(int, KrCodeRunner runner) {
    codeRunner = runner;
}

KrCodeRunner KrDebugger_codeRunner() {
    return codeRunner;
}

void HxDebugger_setBreakOnThrow(HxBool) {}

void HxLua_setCodeCapturing(KrDebugger*, HxBool) {}
