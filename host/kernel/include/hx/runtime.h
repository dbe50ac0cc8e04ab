/* The kernel's start-up, its configuration and its debugger. This debugger opens no port. */

#ifndef HX_RUNTIME_H
#define HX_RUNTIME_H

#include "hx/base.h"

/** Starts the kernel in a process that is not the application. */
HX_API void KrInit(void);

typedef struct KrConfigurationCallbacks {
    const void* reserved;
    lua_CFunction applicationFolder;
    lua_CFunction applicationDataFolder;
    lua_CFunction wasAskedBefore;
    lua_CFunction setNativeSwitch;
} KrConfigurationCallbacks;

/** Copies the record. */
HX_API void KrConfiguration_setConfigurationCallbacks(const KrConfigurationCallbacks* callbacks);
/** Pushes the configuration table: the callbacks that are set, under the names of their fields. */
HX_API void KrConfiguration_push(lua_State* L);

typedef struct KrDebugger KrDebugger;
/** Schedules `function` in the named processor, and gives nonzero when it could. */
typedef int (*KrCodeRunner)(const char* processorId, lua_CFunction function);

HX_API KrDebugger* KrDebugger_open(const char* name);
HX_API void KrDebugger_terminate(KrDebugger* debugger);
HX_API void KrDebugger_setCodeRunner(int reserved, KrCodeRunner runner);
/** The runner last set, or NULL. */
HX_API KrCodeRunner KrDebugger_codeRunner(void);

/* Settings of an interactive debugger, which mean nothing to this one. */
HX_API void HxDebugger_setBreakOnThrow(HxBool enabled);
HX_API void HxLua_setCodeCapturing(KrDebugger* debugger, HxBool enabled);

#endif
