/* What every header of the library's interface starts from. */

#ifndef QUENDAL_EXPORT_H
#define QUENDAL_EXPORT_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

/** Marks a C++ name that the shared library exports. */
#define QF_EXPORT __attribute__((visibility("default")))

/** Marks an exported C function or object. */
#ifdef __cplusplus
#define QF_API extern "C" QF_EXPORT
#else
#define QF_API extern QF_EXPORT
#endif

typedef struct lua_State lua_State;

#endif
