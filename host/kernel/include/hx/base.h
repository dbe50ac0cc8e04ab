/* What every header of the kernel starts from: Lua 5.1, built so that its errors are C++ exceptions. */

#ifndef HX_BASE_H
#define HX_BASE_H

#include <lauxlib.h>
#include <lua.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define HX_API extern "C" __attribute__((visibility("default")))
#else
#define HX_API extern __attribute__((visibility("default")))
#endif
#define HX_NORETURN __attribute__((noreturn))
#define HX_PRINTF(formatIndex) __attribute__((format(printf, formatIndex, formatIndex + 1)))

typedef uint32_t HxBool;

#endif
