#include "ending.h"

#include <hx/universe.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "main_loop.h"
#include "protected_call.h"
#include "quendal/core.h"

/// Present only under the leak sanitizer, whose own check at exit is among the handlers that are skipped.
extern "C" __attribute__((weak)) void __lsan_do_leak_check();

namespace qfhost {
namespace {

void runShutdownListeners(lua_State* L) {
    runProtected(L, [L] {
        lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
        lua_getfield(L, -1, "HxShutdown");
        if (!lua_istable(L, -1)) return;
        lua_getfield(L, -1, "runListeners");
        lua_call(L, 0, 0);
    });
}

[[noreturn]] void finish(int code) {
    static constinit std::atomic<bool> finishing{false};
    if (finishing.exchange(true)) waitForTheEnd();

    QFCore_shutdown();
    // Before fcloseall, which abandons the buffer of any file that another thread is reading.
    if (__lsan_do_leak_check) {
        std::fflush(stdout);
        __lsan_do_leak_check();
    }
    // Unlike fflush(NULL), this does not wait for a thread that is blocked on some stream.
    fcloseall();
    // Exit handlers would tear down libraries that other threads are still using.
    std::_Exit(code);
}

}  // namespace

void endProcess(lua_State* L, int code) {
    if (L) runShutdownListeners(L);
    MainLoop& loop = MainLoop::shared();
    if (!loop.isOpen() || (L && HxLuaState_isMainUniverse(L))) finish(code);
    loop.post([code](lua_State* mainState) { endProcess(mainState, code); });
    waitForTheEnd();
}

void waitForTheEnd() {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
}

}  // namespace qfhost
