/* Starting, configuring and shutting down the library. */

#ifndef QUENDAL_CORE_H
#define QUENDAL_CORE_H

#include "quendal/export.h"

struct KrDebugger;

/** How the library starts. The library keeps the text pointers, not copies. Flags are 0 or 1. */
typedef struct QFCoreConfiguration {
    /** Start the kernel's runtime and give it the configuration callbacks. Default 1. */
    uint32_t initKernelRuntime;
    /** Let the debugger run code in message processors. Default 1. */
    uint32_t installDebuggerCodeRunner;
    /** Gives the host's debugger. NULL, the default, makes the library open one of its own. */
    struct KrDebugger* (*getDebugger)(void);
    /** Put `QFCore_loadFile` first among the loaders of `require`. Default 0. */
    uint32_t addLoadFileToRequire;
    /** The application's folder within the user's application data. Default "unknownApplication". */
    const char* appDataDirName;
    /** What the names of the application's stored credentials begin with. Default "unknownApplication". */
    const char* keychainResourceName;
    /** Default 1. */
    uint32_t isDistribution;
    /** The name of the library's own debugger. NULL stands for the default, "11111". */
    const char* debuggerName;
    /** Called during the core's initialization, unless NULL. */
    void (*extraInit)(void);
} QFCoreConfiguration;

#endif
