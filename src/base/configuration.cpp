/*
 * Keeps one process-wide configuration record behind a mutex, and passes it in and out by whole
 * copies, so a reader gets one complete setting and not a mix of two.
 */
#include "base/configuration.h"

#include <mutex>

namespace qf {
namespace {

// Constant initialization makes both objects ready before any static constructor runs.
constinit std::mutex currentMutex;
constinit QFCoreConfiguration current = {
    .initKernelRuntime = 1,
    .installDebuggerCodeRunner = 1,
    .getDebugger = nullptr,
    .addLoadFileToRequire = 0,
    .appDataDirName = "unknownApplication",
    .keychainResourceName = "unknownApplication",
    .isDistribution = 1,
    .debuggerName = "11111",
    .extraInit = nullptr,
};

}  // namespace

QFCoreConfiguration coreConfiguration() {
    const std::lock_guard lock(currentMutex);
    return current;
}

void setCoreConfiguration(const QFCoreConfiguration& configuration) {
    const std::lock_guard lock(currentMutex);
    current = configuration;
}

}  // namespace qf
