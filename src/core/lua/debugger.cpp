#include "core/lua/debugger.h"

#include <atomic>

#include "base/configuration.h"

namespace qf {
namespace {

constinit std::atomic<KrDebugger*> debugger{nullptr};

}  // namespace

void openOwnDebugger(const char* name) {
    HxDebugger_setBreakOnThrow(false);
    KrDebugger* opened = KrDebugger_open(name);
    if (opened) HxLua_setCodeCapturing(opened, true);
    debugger = opened;
}

void terminateOwnDebugger() {
    if (KrDebugger* opened = debugger.exchange(nullptr)) KrDebugger_terminate(opened);
}

KrDebugger* ownDebugger() {
    return debugger;
}

}  // namespace qf

KrDebugger* QFCore_getHxKernelDebugger() {
    const auto hostDebugger = qf::coreConfiguration().getDebugger;
    return hostDebugger ? hostDebugger() : qf::ownDebugger();
}
