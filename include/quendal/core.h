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

/** The application's entry, called once, from any one thread, before any other function of the library. It configures
 * and initializes the core, gives the kernel the setup procedures for the host's universes, and registers every
 * namespace; a second call would register the setup procedures again. `getDebugger` may be NULL. */
QF_API void HxQuendalFoundation_init(struct KrDebugger* (*getDebugger)(void));

/** The entry of other hosts. It takes over `configuration`, unless NULL, and initializes the core if that has not
 * happened yet; a concurrent caller waits. No built-in chunk is found until the namespace "main" is registered. */
QF_API void QFCore_initialize(const QFCoreConfiguration* configuration);

/** Makes and prepares a main universe, which belongs to the calling thread; NULL if the kernel cannot open one. With a
 * `scriptPath`, it loads that module and calls it with nil. The error of either stays on the stack. */
QF_API struct lua_State* QFCore_createMainUniverse(const char* scriptPath);

/** Closes the preferences and the library's own debugger, once; later calls do nothing. Any thread may call it, also
 * while processors run: it waits for a preferences call in progress, but for no processor, and joins no thread.
 * Everything else goes on working. */
QF_API void QFCore_shutdown(void);

/** Registers the namespace "CorvantisModels", once. */
QF_API void CorvantisModels_initialize(void);

/** 1 once the core's initialization has finished. */
QF_API uint32_t QFCore_isInitialized(void);
/** Seconds since the core's initialization, on a clock that never goes back. */
QF_API double QFCore_timeIntervalSinceAppLaunch(void);

/* Fields of the current configuration. */
QF_API uint32_t QFCore_isDistribution(void);
QF_API const char* QFCore_appDataDirName(void);
QF_API const char* QFCore_keychainResourceName(void);

/** Asks the configuration's `getDebugger`; without one, gives the library's own debugger or NULL. */
QF_API struct KrDebugger* QFCore_getHxKernelDebugger(void);

/** The address of a native switch, 0 or 1. An index outside 0 to 255 is a program error. The kernel stores to a switch
 * atomically, so read it that way if it may change meanwhile. */
QF_API uint32_t* QFConfiguration_isEnabled(int index);

#endif
