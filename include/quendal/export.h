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

/* Lua's own header names the type; here it is only declared, which C99 lets any number of headers do. So the headers
 * of the library need Lua's only where they use more of it, and they spell the type `struct lua_State`. */
struct lua_State;

#endif
