/* The QFWeb namespace: Lua modules for HTTP, service discovery, reachability and JSON. */

#ifndef QUENDAL_WEB_H
#define QUENDAL_WEB_H

#include "quendal/export.h"

/** Offers the namespace's modules to the universes prepared from now on. Safe to call again, on any thread. */
QF_API void QFWeb_initialize(void);

#endif
